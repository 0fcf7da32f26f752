# Checks ImageMagick's text dump of the scene view, cropped to its client area, against the
# editor's picture of the default scene: the grey background, the grid of black dots at the cell
# centres, a black ring around each of the 18 points of the default block and nothing of the sort
# where there is no point, and the grey links inside the block (with -v links=none: no links,
# as after connecting the block's points within a radius shorter than their spacing). Scene
# units are 6.87 pixels across and 6.49 down. Prints one line per failed check and exits 1 when
# any failed.
BEGIN { FS = "[,: ()]+" }
NR > 1 {
    x = $1; y = $2; r = $3; g = $4; b = $5
    pixels++
    if (r == 224 && g == 224 && b == 224)
        background++
    else if (r < 60 && g < 60 && b < 60)
        black[x "," y] = 1
    else if (r == g && g == b && r >= 88 && r <= 104)
        linkGrey[x "," y] = 1
}

function px(u) { return int(u * 6.87 + 0.5) }
function py(v) { return int(v * 6.49 + 0.5) }

function blackIn(x0, y0, x1, y1,    x, y, n) {
    n = 0
    for (x = x0; x <= x1; x++)
        for (y = y0; y <= y1; y++)
            if ((x "," y) in black) n++
    return n
}

function greyIn(x0, y0, x1, y1,    x, y, n) {
    n = 0
    for (x = x0; x <= x1; x++)
        for (y = y0; y <= y1; y++)
            if ((x "," y) in linkGrey) n++
    return n
}

function fail(message) { print "scene view: " message; failed = 1 }

# Black pixels within 9 pixels of a scene position: a ring of radius 6.87 and width 2 gives
# about 86, the grid dots alone at most 9.
function ringPixels(u, v) { return blackIn(px(u) - 9, py(v) - 9, px(u) + 9, py(v) + 9) }

END {
    if (pixels == 0) { fail("no pixels"); exit 1 }
    if (background < 0.8 * pixels)
        fail(sprintf("only %d of %d pixels have the background colour 224,224,224", background, pixels))

    # The grid in an empty part of the scene: one dot at every cell centre, background between.
    dots = 0; gaps = 0; cells = 0
    for (i = 40; i < 70; i++)
        for (j = 40; j < 70; j++) {
            cells++
            if (blackIn(px(i + 0.5) - 1, py(j + 0.5) - 1, px(i + 0.5) + 1, py(j + 0.5) + 1) > 0) dots++
            if (blackIn(px(i + 1), py(j + 1), px(i + 1), py(j + 1)) == 0) gaps++
        }
    if (dots < 0.95 * cells) fail(sprintf("grid: %d of %d cell centres have a black dot", dots, cells))
    if (gaps < 0.95 * cells) fail(sprintf("grid: black between the dots at %d of %d cell corners", cells - gaps, cells))

    # The default block: points at x 5.5, 10.5, 15.5 and y 5.5 .. 30.5.
    rings = 0
    for (c = 0; c < 3; c++)
        for (k = 0; k < 6; k++) {
            n = ringPixels(5.5 + 5 * c, 5.5 + 5 * k)
            if (n >= 40) rings++
            else fail(sprintf("no point circle at (%.1f, %.1f): %d black pixels around it", 5.5 + 5 * c, 5.5 + 5 * k, n))
        }
    split("25.5 5.5 20.5 20.5 5.5 40.5 60.5 50.5 120.5 90.5 40.5 80.5", empty, " ")
    for (e = 1; e < 12; e += 2) {
        n = ringPixels(empty[e], empty[e + 1])
        if (n > 16) fail(sprintf("something drawn at the empty cell (%s, %s): %d black pixels", empty[e], empty[e + 1], n))
    }

    # The links of the block are drawn in grey (96, 96, 96) under the circles.
    linkPixels = greyIn(px(5.5), py(5.5), px(15.5), py(30.5))
    if (links == "none") {
        if (linkPixels > 20) fail(sprintf("block: %d link-grey pixels where no link should be", linkPixels))
    } else if (linkPixels < 300)
        fail(sprintf("block: only %d link-grey pixels", linkPixels))

    if (!failed)
        printf "scene view: background %d%%, %d of %d grid dots, %d of 18 point circles, %d link pixels\n", 100 * background / pixels, dots, cells, rings, linkPixels
    exit failed
}

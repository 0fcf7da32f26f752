# Finds the scene view in ImageMagick's text dump of a screenshot: the rows and columns that
# carry long runs of its background, RGB (224, 224, 224). Prints "left top width height", or
# nothing when no such area is there.
BEGIN { FS = "[,: ()]+" }
NR > 1 && $3 == 224 && $4 == 224 && $5 == 224 { rows[$2]++; cols[$1]++ }
END {
    top = -1; bottom = -1; left = -1; right = -1
    for (y in rows)
        if (rows[y] >= 600) {
            if (top < 0 || y + 0 < top) top = y + 0
            if (y + 0 > bottom) bottom = y + 0
        }
    for (x in cols)
        if (cols[x] >= 400) {
            if (left < 0 || x + 0 < left) left = x + 0
            if (x + 0 > right) right = x + 0
        }
    if (top >= 0 && left >= 0)
        print left, top, right - left + 1, bottom - top + 1
}

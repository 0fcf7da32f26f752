// The player module under node against the native runner: after some hundreds of ticks of every
// example and of the default block, the state lines, the metrics and the scene view's pixels
// must be the runner's, bit for bit.
//   node --no-experimental-fetch module_test.mjs MODULE.js BRUSVIT-SIM EXAMPLES-DIR
import { execFileSync } from "node:child_process";
import { createRequire } from "node:module";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";

const [modulePath, runner, examples] = process.argv.slice(2);
const createModule = createRequire(import.meta.url)(path.resolve(modulePath));
const kTicks = 640;
const kEvery = 320;
const kWidth = 893, kHeight = 649;

// FNV-1a over the text, 64 bits: the fingerprint the report shows for a state.
export function fnv1a(text) {
  let hash = 0xcbf29ce484222325n;
  for (const byte of Buffer.from(text, "utf8")) {
    hash ^= BigInt(byte);
    hash = (hash * 0x100000001b3n) & 0xffffffffffffffffn;
  }
  return hash.toString(16).padStart(16, "0");
}

// RGBA bytes of a PNG without interlacing as the runner writes them: 8-bit RGB or RGBA, or a
// palette of up to 8 bits an index.
function decodePng(file) {
  const data = fs.readFileSync(file);
  let offset = 8, width = 0, height = 0, type = 0, depth = 0, palette = null;
  const idat = [];
  while (offset < data.length) {
    const length = data.readUInt32BE(offset);
    const name = data.toString("latin1", offset + 4, offset + 8);
    const body = data.subarray(offset + 8, offset + 8 + length);
    if (name === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      depth = body[8];
      type = body[9];
      if (body[12] !== 0 || ![2, 3, 6].includes(type) || (type !== 3 && depth !== 8)) {
        throw new Error(file + ": a PNG form this test does not read");
      }
    } else if (name === "PLTE") {
      palette = body;
    } else if (name === "IDAT") {
      idat.push(body);
    }
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const bitsPerPixel = { 2: 24, 3: depth, 6: 32 }[type];
  const bpp = Math.max(1, bitsPerPixel >> 3); // the filters' byte distance
  const stride = Math.ceil((width * bitsPerPixel) / 8);
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= bpp ? rows[y * stride + x - bpp] : 0;
      const b = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const c = x >= bpp && y > 0 ? rows[(y - 1) * stride + x - bpp] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predictor = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      rows[y * stride + x] = (line[x] + predictor) & 255;
    }
  }
  const rgba = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const i = y * width + x, row = y * stride;
      if (type === 3) {
        const bit = x * depth;
        const index = (rows[row + (bit >> 3)] >> (8 - depth - (bit & 7))) & ((1 << depth) - 1);
        palette.copy(rgba, 4 * i, 3 * index, 3 * index + 3);
        rgba[4 * i + 3] = 255;
      } else {
        const channels = type === 2 ? 3 : 4;
        rows.copy(rgba, 4 * i, row + channels * x, row + channels * x + 3);
        rgba[4 * i + 3] = channels === 4 ? rows[row + 4 * x + 3] : 255;
      }
    }
  }
  return { width, height, rgba };
}

// The runner's state lines, split by tick.
function statesByTick(csv) {
  const byTick = new Map();
  for (const line of csv.split("\n")) {
    const fields = line.split(",");
    if (fields[0] === "time" || fields[0] === "state") {
      const tick = Number(fields[1]);
      byTick.set(tick, (byTick.get(tick) || "") + line + "\n");
    }
  }
  return byTick;
}

async function playInModule(file) {
  const m = await createModule();
  if (file) {
    const bytes = fs.readFileSync(file);
    const pointer = m._bv_alloc(bytes.length);
    m.HEAPU8.set(bytes, pointer);
    const name = m._bv_alloc(64);
    m.stringToUTF8(path.basename(file), name, 64);
    if (m._bv_load(pointer, bytes.length, name) !== 1) {
      throw new Error(file + ": " + m.UTF8ToString(m._bv_message()));
    }
  }
  if (m._bv_play() !== 1) throw new Error("Play refused");
  const states = new Map([[0, m.UTF8ToString(m._bv_state())]]);
  for (let tick = kEvery; tick <= kTicks; tick += kEvery) {
    m._bv_tick(kEvery, 0);
    states.set(tick, m.UTF8ToString(m._bv_state()));
  }
  const p = m._bv_scene_rgba();
  const pixels = Buffer.from(m.HEAPU8.subarray(p, p + kWidth * kHeight * 4));
  return { states, pixels, metrics: m.UTF8ToString(m._bv_metrics()) };
}

const cases = [["блок по умолчанию", null]];
for (const name of fs.readdirSync(examples).filter((n) => n.endsWith(".sv2")).sort()) {
  cases.push([name, path.join(examples, name)]);
}
if (cases.length < 6) throw new Error("expected the five examples in " + examples);

const frames = fs.mkdtempSync(path.join(os.tmpdir(), "brusvit-web-"));
let failures = 0;
console.log("design                 ticks  runner hash       page hash         pixels");
for (const [index, [label, file]] of cases.entries()) {
  const args = file ? [file] : [];
  const runDir = path.join(frames, String(index));
  const csv = execFileSync(runner, [...args, "--ticks", String(kTicks), "--every", String(kEvery),
    "--frames", runDir], { encoding: "utf8", maxBuffer: 1 << 28 });
  const metrics = execFileSync(runner, [...args, "--ticks", String(kTicks), "--metrics", "--quiet"],
    { encoding: "utf8" });
  const native = statesByTick(csv);
  const page = await playInModule(file);
  for (const [tick, text] of page.states) {
    if (native.get(tick) !== text) {
      console.log(`FAIL ${label}: the state after ${tick} ticks differs`);
      ++failures;
    }
  }
  if (page.metrics !== metrics) {
    console.log(`FAIL ${label}: metrics differ\n  runner ${metrics}  page   ${page.metrics}`);
    ++failures;
  }
  const png = decodePng(path.join(runDir, `frame-${String(kTicks).padStart(6, "0")}.png`));
  let differing = 0;
  for (let i = 0; i < png.rgba.length; ++i) if (png.rgba[i] !== page.pixels[i]) ++differing;
  if (png.width !== kWidth || png.height !== kHeight || differing !== 0) {
    console.log(`FAIL ${label}: ${differing} bytes of the frame differ from the runner's PNG`);
    ++failures;
  }
  console.log(`${label.padEnd(22)} ${String(kTicks).padStart(5)}  ${fnv1a(native.get(kTicks))}  ` +
    `${fnv1a(page.states.get(kTicks))}  ${differing === 0 ? "same" : differing + " bytes differ"}`);
}
fs.rmSync(frames, { recursive: true, force: true });
if (failures > 0) {
  console.log(`${failures} failure(s)`);
  process.exit(1);
}
console.log("the page's module plays every design as the runner does");

"use strict";
// The page's glue: events in, pixels out. Everything the player decides happens in the module;
// the pictures come as RGBA bytes that are copied into the canvases' images in one go.
(async function () {
  const kWidth = 893, kHeight = 649, kPanelWidth = 85, kPanelHeight = 381;
  const kTickMs = 1000 / 64; // the clock's 64 ticks a second
  const m = await createBrusvitModule();
  const $ = (id) => document.getElementById(id);
  const sceneCanvas = $("scene");
  const sceneContext = sceneCanvas.getContext("2d");
  const panelContext = $("panel").getContext("2d");
  const sceneImage = sceneContext.createImageData(kWidth, kHeight);
  const panelImage = panelContext.createImageData(kPanelWidth, kPanelHeight);
  let paused = false;
  let nextTick = null;
  let designName = "design.sv2";

  const text = (pointer) => m.UTF8ToString(pointer);
  function withBytes(bytes, use) {
    const pointer = m._bv_alloc(bytes.length);
    m.HEAPU8.set(bytes, pointer);
    try { return use(pointer); } finally { m._bv_free(pointer); }
  }
  function withString(value, use) {
    const size = m.lengthBytesUTF8(value) + 1;
    const pointer = m._bv_alloc(size);
    m.stringToUTF8(value, pointer, size);
    try { return use(pointer); } finally { m._bv_free(pointer); }
  }

  function draw() {
    let p = m._bv_scene_rgba();
    sceneImage.data.set(m.HEAPU8.subarray(p, p + kWidth * kHeight * 4));
    sceneContext.putImageData(sceneImage, 0, 0);
    p = m._bv_panel_rgba();
    panelImage.data.set(m.HEAPU8.subarray(p, p + kPanelWidth * kPanelHeight * 4));
    panelContext.putImageData(panelImage, 0, 0);
  }

  function showState() {
    const playing = m._bv_playing() === 1;
    $("mode").textContent = !playing ? "Режим Редактора" : paused ? "Пауза" : "Режим Анимации";
    $("play").textContent = playing ? "Редактор" : "Play";
    $("pause").disabled = !playing;
    $("pause").classList.toggle("on", paused);
    $("step").disabled = !(playing && paused);
    $("motion").textContent = text(m._bv_motion());
    $("metrics").textContent = playing ? text(m._bv_metrics()) : "";
    $("caption").textContent = designName;
  }

  function message(value) { $("message").textContent = value; }

  function play() {
    if (m._bv_playing() === 1) {
      m._bv_stop();
    } else if (m._bv_play() !== 1) {
      message("Нечего запускать: нужны хотя бы две точки и одно соединение.");
      return;
    }
    paused = false;
    nextTick = null;
    message("");
    draw();
    showState();
  }

  function togglePause() {
    if (m._bv_playing() !== 1) return;
    paused = !paused;
    nextTick = null; // the cadence starts afresh, the paused time is not made up
    showState();
  }

  function step() {
    if (m._bv_playing() !== 1 || !paused) return;
    m._bv_tick(1, 1);
    draw();
    showState();
  }

  // A change while paused or in the editor shows at once; while playing the next frame shows it.
  function redrawIfStill() {
    if (m._bv_playing() !== 1 || paused) {
      m._bv_redraw();
      draw();
    }
  }

  function setBar(bar) {
    $("text" + bar).value = text(m._bv_set_bar(bar, Number($("bar" + bar).value)));
    redrawIfStill();
  }

  // The bars and boxes as the design's values and settings stand, without setting them.
  function showBars() {
    for (let bar = 0; bar < 5; ++bar) {
      $("bar" + bar).value = m._bv_bar_position(bar);
      $("text" + bar).value = text(m._bv_box_text(bar));
    }
  }

  // A design is in: the page shows it, or the reason it was refused and the design it had.
  function loaded(ok, name) {
    message(text(m._bv_message()));
    if (ok !== 1) return false;
    designName = name;
    paused = false;
    showBars();
    draw();
    showState();
    return true;
  }

  // A file image, .sv2 or JSON: the module tells them apart by what they hold.
  function load(bytes, name) {
    return loaded(withString(name, (namePointer) =>
      withBytes(bytes, (pointer) => m._bv_load(pointer, bytes.length, namePointer))), name);
  }

  function loadLink(link, name) {
    return loaded(withString(link, (pointer) => m._bv_load_link(pointer)), name);
  }

  function loadFile(file) {
    file.arrayBuffer().then((buffer) => load(new Uint8Array(buffer), file.name));
  }

  function toBase64Url(bytes) {
    let binary = "";
    for (let i = 0; i < bytes.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
  }
  function fromBase64(value) {
    const binary = atob(value.replace(/-/g, "+").replace(/_/g, "/"));
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  function designBytes() {
    const size = m._bv_save();
    return m.HEAPU8.slice(m._bv_bytes(), m._bv_bytes() + size);
  }

  // The fragment #d=<the link form> opens a design; the core's reader refuses a damaged or
  // hostile one with its reason, and the design stays.
  function loadFragment() {
    if (location.hash.startsWith("#d=")) loadLink(location.hash.slice(3), "ссылка");
  }

  function copyLink() {
    const form = text(m._bv_link());
    if (form === "") {
      message(text(m._bv_message()));
      return "";
    }
    const link = location.href.split("#")[0] + "#d=" + form;
    const done = () => message("Ссылка скопирована.");
    const shown = () => message("Ссылка: " + link);
    if (navigator.clipboard && window.isSecureContext) {
      navigator.clipboard.writeText(link).then(done, shown);
    } else {
      shown();
    }
    return link;
  }

  function download() {
    const blob = new Blob([designBytes()], { type: "application/octet-stream" });
    const a = document.createElement("a");
    a.href = URL.createObjectURL(blob);
    a.download = /\.sv2$/i.test(designName) ? designName : "design.sv2";
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 1000);
  }

  // The clock: a tick every 1/64 s against the frame times; a late frame plays the ticks due, but
  // time lost beyond one tick is not made up in a burst, as the window's clock does.
  function frame(now) {
    if (m._bv_playing() === 1 && !paused) {
      if (nextTick === null) nextTick = now + kTickMs;
      let count = 0;
      while (nextTick <= now) {
        ++count;
        nextTick += kTickMs;
        if (nextTick < now) nextTick = now;
      }
      if (count > 0) {
        m._bv_tick(count, 0);
        draw();
        showState();
      }
    }
    requestAnimationFrame(frame);
  }

  function pointerPixel(event) {
    const box = sceneCanvas.getBoundingClientRect();
    return [Math.floor(event.clientX - box.left), Math.floor(event.clientY - box.top)];
  }
  const buttonCode = (button) => (button === 0 ? 1 : button === 2 ? 2 : button === 1 ? 4 : 0);
  sceneCanvas.addEventListener("pointermove", (event) => {
    const [x, y] = pointerPixel(event);
    m._bv_pointer_move(x, y);
  });
  sceneCanvas.addEventListener("pointerdown", (event) => {
    sceneCanvas.setPointerCapture(event.pointerId); // the drag goes on outside the view
    const [x, y] = pointerPixel(event);
    m._bv_pointer_move(x, y);
    m._bv_pointer_down(buttonCode(event.button));
    redrawIfStill();
  });
  sceneCanvas.addEventListener("pointerup", () => m._bv_pointer_up());
  sceneCanvas.addEventListener("contextmenu", (event) => event.preventDefault());

  document.addEventListener("keydown", (event) => {
    if (event.key === "F5") {
      event.preventDefault();
      play();
    } else if (event.key === " ") {
      event.preventDefault();
      if (!event.repeat) togglePause();
    } else if (event.key === ".") {
      step(); // each key repeat steps again while the key is held
    }
  });
  $("play").addEventListener("click", play);
  $("pause").addEventListener("click", togglePause);
  $("step").addEventListener("click", step);
  for (let bar = 0; bar < 5; ++bar) $("bar" + bar).addEventListener("input", () => setBar(bar));
  $("file").addEventListener("change", (event) => {
    if (event.target.files.length > 0) loadFile(event.target.files[0]);
    event.target.value = "";
  });
  $("link").addEventListener("click", copyLink);
  $("download").addEventListener("click", download);
  document.addEventListener("dragover", (event) => event.preventDefault());
  document.addEventListener("drop", (event) => {
    event.preventDefault();
    if (event.dataTransfer.files.length > 0) loadFile(event.dataTransfer.files[0]);
  });
  window.addEventListener("hashchange", loadFragment);

  showBars();
  // An exported page holds its design in the link form, or as a .sv2 image in base64 when the
  // design has no link form.
  const embedded = $("brusvit-design");
  if (embedded && embedded.textContent.trim() !== "") {
    const name = embedded.dataset.name || designName;
    if (embedded.dataset.form === "link") loadLink(embedded.textContent.trim(), name);
    else load(fromBase64(embedded.textContent.trim()), name);
  }
  loadFragment();
  draw();
  showState();
  requestAnimationFrame(frame);

  // For tests and scripts: the player's state as the runner prints it, and direct controls.
  window.brusvitPlayer = {
    module: m, play, togglePause, step, load, copyLink,
    paused: () => paused,
    ticks: () => m._bv_ticks(),
    state: () => text(m._bv_state()),
    metrics: () => text(m._bv_metrics()),
    design: () => toBase64Url(designBytes()),
    ready: true,
  };
  document.body.dataset.ready = "1";
})();

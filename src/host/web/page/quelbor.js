// quelbor.js -- the page: reads the address, runs the program's module, and is its screen,
// keyboard, speaker and disk
//
// [SECTION] Index: address, module loading, a run, screen, keys, touch pad and wheel, speaker,
// saves, own scenes, offline.
// The module is quelbor-threads.js when the page is cross-origin isolated (shared memory, so the
// system and its render pool run on Web Workers), else quelbor-one-thread.js (the system on this
// thread, giving way to the browser at every wait, a full render's rows on Web Workers that each
// hold an instance of the module). Both compute the same bytes. Every run gets a
// fresh instance of the module, so nothing of a run that ended lingers into the next.
'use strict';

(() => {
  const width = 640;
  const height = 480;
  const sceneNames = ['granite', 'sandstone', 'marble', 'jade'];
  const maxStone = 1573039; // the tick count at the last tick of a day
  const folder = '/scene';
  const threaded = self.crossOriginIsolated === true && typeof SharedArrayBuffer === 'function';

  const element = (id) => document.getElementById(id);
  const canvas = element('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const messages = element('messages');
  const problem = element('problem');
  const state = element('state');
  const logLine = element('log');
  const stopButton = element('stop');
  const againButton = element('again');

  // What the tests and the curious can watch.
  const page = {
    threaded,
    running: false,
    idle: false,
    settled: false, // halted, with every key sent seen by the program
    keyBatches: 0,
    batchesSeen: 0,
    ended: null, // { status, throughDos }
    stone: null,
    frames: 0,
    tones: 0,
    frameAt: 0, // when the last frame reached the canvas (performance.now)
    keyAt: 0, // when the last key went down
    saves: [],
    workerRows: 0, // rows the one-thread module's row workers computed
    logLine: '',
    problem: '',
  };
  window.quelborPage = page;

  function say(text) {
    messages.textContent += text;
  }
  function complain(text) {
    page.problem = text;
    problem.textContent = text;
  }

  // [SECTION] The address: scene, stone and view
  // Returns { scene, stone, viewText } or throws the message that tells what is wrong.
  function readAddress(search) {
    const query = new URLSearchParams(search);
    const known = ['scene', 'stone', 'view'];
    const seen = {};
    for (const [key, value] of query) {
      if (!known.includes(key)) {
        throw `Unknown parameter "${key}" in the address: the page takes scene, stone and view.`;
      }
      if (key in seen) {
        throw `The parameter "${key}" is given twice in the address.`;
      }
      seen[key] = value;
    }
    const scene = seen.scene === undefined ? 'granite' : seen.scene;
    if (!sceneNames.includes(scene)) {
      throw `Unknown scene "${scene}": the page has ${sceneNames.join(', ')}.`;
    }
    let stone = null;
    if (seen.stone !== undefined) {
      if (!/^[0-9]{1,7}$/.test(seen.stone) || Number(seen.stone) > maxStone) {
        throw `Bad stone number "${seen.stone}": a whole number from 0 to ${maxStone}.`;
      }
      stone = Number(seen.stone);
    }
    return { scene, stone, viewText: seen.view === undefined ? null : seen.view };
  }

  const viewFaults = {
    1: 'six values, X,Y,Z,PHI,THE,ZOOM, separated by commas',
    2: 'a value is not a number as quelbor-render --view reads it (within single precision)',
  };

  // The view text read into six floats by the module (strtof, as a native program reads it).
  function readView(module, text) {
    const bytes = module.lengthBytesUTF8(text) + 1;
    const textAt = module._malloc(bytes);
    const valuesAt = module._malloc(24);
    module.stringToUTF8(text, textAt, bytes);
    const fault = module._quelbor_parse_view(textAt, valuesAt);
    const values = Array.from(module.HEAPF32.subarray(valuesAt >> 2, (valuesAt >> 2) + 6));
    module._free(textAt);
    module._free(valuesAt);
    if (fault !== 0) {
      throw `Bad view "${text}": ${viewFaults[fault]}.`;
    }
    return values;
  }

  // The view of the image on the screen, written so that it reads back to the same floats.
  function viewText(module) {
    const valuesAt = module._malloc(24 + 128);
    const changes = module._quelbor_view(valuesAt);
    module._quelbor_view_text(valuesAt, valuesAt + 24);
    const text = module.UTF8ToString ? module.UTF8ToString(valuesAt + 24) : cString(module, valuesAt + 24);
    const values = Array.from(module.HEAPF32.subarray(valuesAt >> 2, (valuesAt >> 2) + 6));
    module._free(valuesAt);
    return { changes, text, values };
  }

  function cString(module, at) {
    let end = at;
    while (module.HEAPU8[end] !== 0) end++;
    return new TextDecoder().decode(module.HEAPU8.slice(at, end));
  }

  function addressFor(run, text) {
    const query = new URLSearchParams();
    if (run.sceneName) query.set('scene', run.sceneName);
    query.set('stone', String(run.stone));
    query.set('view', text);
    return '?' + query.toString().replace(/%2C/g, ',');
  }

  // [SECTION] Loading the module
  let factoryPromise = null;
  function moduleFactory() {
    if (factoryPromise === null) {
      const name = threaded ? 'quelbor-threads' : 'quelbor-one-thread';
      factoryPromise = new Promise((resolve, reject) => {
        const script = document.createElement('script');
        script.src = name + '.js';
        script.onload = () => resolve(threaded ? self.quelborThreads : self.quelborOneThread);
        script.onerror = () => reject(`The program's module ${name}.js could not be loaded.`);
        document.head.appendChild(script);
      });
    }
    return factoryPromise;
  }

  // [SECTION] A run
  let run = null; // { module, files, sceneName, stone, ... }
  let lastFiles = null;

  async function startRun(files, sceneName, stone, viewTextGiven) {
    stopRun();
    messages.textContent = '';
    complain('');
    logLine.textContent = '';
    page.ended = null;
    page.logLine = '';
    const factory = await moduleFactory();
    const current = { files, sceneName, stone: null, viewChanges: -1, shownChanges: -1, module: null,
      ended: false };
    const module = await factory({
      print: (text) => say(text + '\n'),
      printErr: (text) => console.warn(text),
      quelborScreen: (open) => showScreen(current, open),
      quelborSpeaker: (timeMs, on, hz) => speaker(timeMs, on, hz),
      quelborEnded: (status, throughDos) => ended(current, status, throughDos),
      quelborIdle: (idle, batchesSeen) => idleChanged(current, idle === 1, batchesSeen),
      quelborRowIn: () => { page.workerRows++; },
      quelborTitle: (title) => {
        if ((run === current || run === null) && !current.ended) document.title = title;
      },
    });
    current.module = module;
    let view = null;
    if (viewTextGiven !== null) {
      try {
        view = readView(module, viewTextGiven);
      } catch (message) {
        complain(message);
        dropModule(module);
        return;
      }
    }
    const FS = module.FS;
    FS.mkdir(folder);
    for (const [name, bytes] of files) {
      FS.writeFile(folder + '/' + name, bytes);
    }
    FS.chdir(folder);
    // A save is written under a temporary name and renamed to its own when complete.
    const rename = FS.rename;
    FS.rename = (from, to) => {
      rename(from, to);
      noteSave(current, FS.lookupPath(to).path);
    };
    // STONE.LOG takes each save's line in place, in one write: once the program closes it, its
    // last line is the latest save's.
    const close = FS.close;
    FS.close = (stream) => {
      const path = stream.node ? FS.getPath(stream.node) : '';
      const written = (stream.flags & 3) !== 0; // O_WRONLY or O_RDWR
      close(stream);
      if (written && path === folder + '/STONE.LOG') noteSave(current, path);
    };
    const v = view || [0, 0, 0, 0, 0, 0];
    current.stone = module._quelbor_prepare(stone === null ? -1 : stone, view ? 1 : 0, ...v);
    page.stone = current.stone;
    run = current;
    page.running = true;
    page.idle = false;
    page.settled = false;
    page.keyBatches = 0;
    page.batchesSeen = 0;
    forgetPad();
    stopButton.hidden = false;
    againButton.hidden = true;
    showState(current);
    requestAnimationFrame(() => drawLoop(current));
    // The one-thread module returns from quelbor_run only when the program has ended.
    module.ccall('quelbor_run', null, [], [], { async: !threaded });
  }

  function dropModule(module) {
    if (module && module.quelborStopThreads) module.quelborStopThreads();
  }

  function stopRun() {
    if (run !== null) {
      dropModule(run.module);
      run = null;
    }
    page.running = false;
  }

  function ended(current, status, throughDos) {
    if (run !== current) return;
    // However the program ended (Esc, its own exit, Stop now in the middle of a render), nothing
    // renders any more: the title keeps the stone and view, and no title sent late replaces it.
    current.ended = true;
    document.title = document.title.replace(/ - rendering$/, '');
    page.running = false;
    page.idle = false;
    page.ended = { status, throughDos: throughDos === 1 };
    stopButton.hidden = true;
    againButton.hidden = false;
    showScreen(current, 0);
    state.textContent = status === 0
      ? 'The program has ended. Start again to run the same stone once more.'
      : `The program has ended with status ${status}.`;
    // Let the last messages of the run reach the page before the workers go.
    setTimeout(() => { if (run === current) stopRun(); }, 0);
  }

  // The system halted for want of a key (or runs on): a halt reports how many batches of keys
  // its loop has seen, so the page (and its tests) know when every key sent has been acted on.
  function idleChanged(current, idle, batchesSeen) {
    if (run !== current) return;
    page.idle = idle;
    page.batchesSeen = batchesSeen;
    page.settled = idle && batchesSeen === page.keyBatches;
    showState(current);
    // Out of the module's call first: the one-thread module reports from inside its run.
    if (page.settled && wheelSteps !== 0) setTimeout(wheelStep, 0);
  }

  function showState(current) {
    if (run !== current || !page.running) return;
    const workers = current.module.quelborRowWorkers ? current.module.quelborRowWorkers.count : 0;
    const threads = threaded ? `${navigator.hardwareConcurrency} threads`
      : workers > 0 ? `${workers} workers` : 'one thread';
    const own = current.sceneName ? '' : ' · your own scene (the address keeps its stone and view, not its files)';
    state.textContent = `Stone ${current.stone} · rendering on ${threads}` + own +
      (threaded || workers > 0 ? '' : ' (serve the page cross-origin isolated for every core)') +
      (page.idle ? '' : ' · working');
  }

  // [SECTION] The screen
  // Where the viewport holds the image at its own size, it is enlarged by the largest whole number
  // of device pixels a pixel that fits, so every pixel is the same square. Where it does not, the
  // image is shrunk to the room on whole device pixels: with nearest-neighbour pixels while there
  // are at least as many device pixels as image pixels, smoothed below that, where nearest
  // neighbour would drop whole rows and columns.
  const roomAround = 24; // main's padding, both sides
  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const roomWidth = Math.max(1, document.documentElement.clientWidth - roomAround);
    const roomHeight = Math.max(1, window.innerHeight - roomAround);
    let deviceWidth;
    if (roomWidth >= width && roomHeight >= height) {
      const scale = Math.max(1, Math.floor(Math.min(roomWidth * ratio / width, roomHeight * ratio / height)));
      deviceWidth = width * scale;
    } else {
      deviceWidth = Math.max(4, Math.floor(Math.min(roomWidth * ratio, roomHeight * ratio * width / height) / 4) * 4);
    }
    canvas.classList.toggle('sharp', deviceWidth >= width);
    canvas.style.width = `${deviceWidth / ratio}px`;
    canvas.style.height = `${deviceWidth * height / width / ratio}px`;
    page.shownWidth = deviceWidth / ratio;
  }
  window.addEventListener('resize', fitCanvas);
  // A change of zoom or screen changes the device pixel ratio without always resizing.
  (function watchRatio() {
    matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`)
      .addEventListener('change', () => { fitCanvas(); watchRatio(); }, { once: true });
  })();
  fitCanvas();

  const frame = context.createImageData(width, height);

  function showScreen(current, open) {
    if (run !== current) return;
    canvas.hidden = open !== 1;
  }

  function drawLoop(current) {
    if (run !== current) return;
    const module = current.module;
    const changes = module._quelbor_display_changes();
    if (changes !== current.shownChanges) {
      current.shownChanges = changes;
      const at = module._quelbor_frame();
      frame.data.set(module.HEAPU8.subarray(at, at + width * height * 4));
      context.putImageData(frame, 0, 0);
      page.frames++;
      page.frameAt = performance.now();
    }
    const view = viewText(module);
    if (view.changes !== current.viewChanges) {
      current.viewChanges = view.changes;
      current.viewText = view.text;
      history.replaceState(null, '', addressFor(current, view.text));
    }
    requestAnimationFrame(() => drawLoop(current));
  }

  // [SECTION] Keys
  // Keys whose browser action the page leaves alone: reload, full screen, developer tools.
  const browserKeys = new Set(['F5', 'F11', 'F12']);

  // One physical key by its KeyboardEvent.code, as the keyboard gives it; false for a key the PC
  // does not have. The keyboard, the touch pad and the wheel all come this way.
  function sendKey(code, down, repeat, numLock) {
    if (run === null || !page.running) return false;
    if (down) page.keyAt = performance.now();
    startAudio();
    const module = run.module;
    let sent = 0;
    try {
      sent = module.ccall('quelbor_key', 'number', ['string', 'number', 'number', 'number'],
        [code, down ? 1 : 0, repeat ? 1 : 0, numLock ? 1 : 0]);
    } catch (error) {
      // The keyboard handler ended the program (the emergency exit); the page hears of it apart.
      if (!String(error).startsWith('quelbor:')) throw error;
      sent = 1;
    }
    // A key event may send nothing (a release of a key already let go): then nothing is awaited.
    const batches = module._quelbor_key_batches();
    if (batches !== page.keyBatches) {
      page.keyBatches = batches;
      page.settled = false;
    }
    return sent !== 0;
  }

  function keyEvent(event, down) {
    const sent = sendKey(event.code, down, event.repeat, event.getModifierState('NumLock'));
    if (sent && !browserKeys.has(event.code)) event.preventDefault();
  }
  window.addEventListener('keydown', (event) => keyEvent(event, true));
  window.addEventListener('keyup', (event) => keyEvent(event, false));
  window.addEventListener('blur', () => {
    if (run === null || !page.running) return;
    run.module._quelbor_release_keys();
    const batches = run.module._quelbor_key_batches();
    if (batches !== page.keyBatches) {
      page.keyBatches = batches;
      page.settled = false;
    }
  });

  // What Ctrl+Alt+Delete does in the window: the keyboard handler's emergency exit.
  stopButton.addEventListener('click', () => {
    if (run === null || !page.running) return;
    const module = run.module;
    module._quelbor_release_keys();
    for (const code of ['ControlLeft', 'AltLeft', 'Delete']) {
      try {
        module.ccall('quelbor_key', 'number', ['string', 'number', 'number', 'number'], [code, 1, 0, 0]);
      } catch (error) {
        if (!String(error).startsWith('quelbor:')) throw error;
      }
    }
    stopButton.blur();
  });

  againButton.addEventListener('click', () => {
    againButton.blur();
    startFromAddress(lastFiles);
  });

  // [SECTION] The touch pad and the mouse wheel
  // A pad button is its keys held in order, the modifier first, and let go in reverse: the program
  // paces a held button as it paces held keys. A touch screen has no Num Lock.
  const pad = element('pad');
  const padShown = element('pad-shown');
  const padHeld = new Map(); // pointerId -> { button, codes }

  function showPad(shown) {
    pad.hidden = !shown;
    padShown.setAttribute('aria-pressed', String(shown));
  }
  let padChoice = null;
  try {
    padChoice = localStorage.getItem('quelbor.pad');
  } catch (error) {
    padChoice = null; // storage refused: the pad follows the screen
  }
  showPad(padChoice === null ? navigator.maxTouchPoints > 0 || matchMedia('(any-pointer: coarse)').matches
    : padChoice === 'shown');
  padShown.addEventListener('click', () => {
    showPad(pad.hidden);
    try {
      localStorage.setItem('quelbor.pad', pad.hidden ? 'hidden' : 'shown');
    } catch (error) {
      // Not kept for the next visit.
    }
    padShown.blur();
  });

  // A new run starts with no key down.
  function forgetPad() {
    for (const held of padHeld.values()) held.button.classList.remove('held');
    padHeld.clear();
    wheelSteps = 0;
    wheelSum = 0;
  }

  function padRelease(event) {
    const held = padHeld.get(event.pointerId);
    if (held === undefined) return;
    padHeld.delete(event.pointerId);
    held.button.classList.remove('held');
    for (const code of held.codes.slice().reverse()) sendKey(code, false, false, false);
  }
  pad.addEventListener('pointerdown', (event) => {
    const button = event.target.closest('button[data-keys]');
    if (button === null || event.button !== 0 || padHeld.has(event.pointerId)) return;
    // No focus, no text selection, no emulated mouse events: the finger is a key.
    event.preventDefault();
    if (run === null || !page.running) return;
    button.setPointerCapture(event.pointerId);
    const codes = button.dataset.keys.split(' ');
    padHeld.set(event.pointerId, { button, codes });
    button.classList.add('held');
    for (const code of codes) sendKey(code, true, false, false);
  });
  pad.addEventListener('pointerup', padRelease);
  pad.addEventListener('pointercancel', padRelease);
  pad.addEventListener('lostpointercapture', padRelease);
  pad.addEventListener('contextmenu', (event) => event.preventDefault());

  // The wheel: a notch away zooms in (right Ctrl), towards zooms out (right Alt). The steps wait
  // in turn, each tapped once the program has acted on the last, so that no notch is merged into
  // a tap the program is still busy with. A mouse sends one event a notch (in lines, or some 50
  // to 120 device pixels; browsers give the pixels divided by the device pixel ratio); touchpads
  // and free-spinning wheels send many small ones, summed here into notches.
  const notchPixels = 100; // device pixels
  const smallDelta = 40; // device pixels: below this, a wheel event is a part of a notch
  const wheelQueue = 8; // at most this many steps wait
  let wheelSteps = 0; // negative: zoom in
  let wheelSum = 0;
  canvas.addEventListener('wheel', (event) => {
    if (run === null || !page.running) return;
    event.preventDefault();
    let notches = 0;
    const mode = event.deltaMode;
    const delta = event.deltaY * (window.devicePixelRatio || 1);
    if (mode !== WheelEvent.DOM_DELTA_PIXEL || Math.abs(delta) >= smallDelta) {
      notches = Math.sign(delta);
      wheelSum = 0;
    } else {
      wheelSum += delta;
      notches = Math.trunc(wheelSum / notchPixels);
      wheelSum -= notches * notchPixels;
    }
    wheelSteps = Math.max(-wheelQueue, Math.min(wheelQueue, wheelSteps + notches));
    wheelStep();
  }, { passive: false });

  function wheelStep() {
    if (wheelSteps === 0 || run === null || !page.running || !page.settled) return;
    const code = wheelSteps < 0 ? 'ControlRight' : 'AltRight';
    wheelSteps -= Math.sign(wheelSteps);
    sendKey(code, true, false, false);
    sendKey(code, false, false, false);
  }

  // [SECTION] The speaker: port writes replayed on Web Audio at the same distances in time
  let audio = null;
  function startAudio() {
    if (audio !== null || typeof AudioContext !== 'function') return;
    const ctx = new AudioContext();
    const oscillator = ctx.createOscillator();
    const gate = ctx.createGain();
    oscillator.type = 'square';
    gate.gain.value = 0;
    oscillator.connect(gate).connect(ctx.destination);
    oscillator.start();
    audio = { ctx, oscillator, gate, offset: null };
  }

  const audioLatency = 0.05; // seconds between a port write and its sound
  function speaker(timeMs, on, hz) {
    if (on === 1 && !page.sounding) page.tones++;
    page.sounding = on === 1;
    if (audio === null) return;
    const now = audio.ctx.currentTime;
    if (audio.offset === null || timeMs / 1000 + audio.offset < now) {
      audio.offset = now + audioLatency - timeMs / 1000;
    }
    const when = timeMs / 1000 + audio.offset;
    audio.oscillator.frequency.setValueAtTime(hz, when);
    audio.gate.gain.setValueAtTime(on === 1 ? 0.08 : 0, when);
  }

  // [SECTION] Saves: each image the program names is downloaded as it is
  function noteSave(current, path) {
    if (!path.startsWith(folder + '/')) return;
    if (/\.tga$/i.test(path)) {
      setTimeout(() => download(current, path), 0);
    } else if (path === folder + '/STONE.LOG') {
      // The log, closed after its line was added (or named anew where a link stood).
      setTimeout(() => showLog(current.module), 0);
    }
  }

  function download(current, path) {
    const module = current.module;
    const name = path.slice(folder.length + 1);
    let bytes;
    try {
      bytes = module.FS.readFile(path);
    } catch (error) {
      return;
    }
    const url = URL.createObjectURL(new Blob([bytes], { type: 'image/x-tga' }));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
    page.saves.push({ name, size: bytes.length });
  }

  function showLog(module) {
    let text = '';
    try {
      text = new TextDecoder().decode(module.FS.readFile(folder + '/STONE.LOG'));
    } catch (error) {
      return;
    }
    const lines = text.split(/\r?\n/).filter((line) => line.length > 0);
    page.logLine = lines.length ? lines[lines.length - 1] : '';
    logLine.textContent = page.logLine;
  }

  // [SECTION] Starting: a bundled scene from the address, or the user's own files
  async function sceneFiles(name) {
    const list = await (await fetch('scenes/scenes.json')).json();
    const files = new Map();
    for (const file of list[name]) {
      const response = await fetch(`scenes/${name}/${file}`);
      if (!response.ok) throw `The scene file ${file} could not be fetched (${response.status}).`;
      files.set(file, new Uint8Array(await response.arrayBuffer()));
    }
    return files;
  }

  async function startFromAddress(ownFiles) {
    let address;
    try {
      address = readAddress(location.search);
    } catch (message) {
      stopRun();
      complain(message);
      return;
    }
    try {
      const files = ownFiles || await sceneFiles(address.scene);
      lastFiles = ownFiles;
      await startRun(files, ownFiles ? null : address.scene, address.stone, address.viewText);
    } catch (message) {
      complain(String(message));
    }
  }

  async function startOwnScene(fileList) {
    const chosen = Array.from(fileList);
    const files = new Map();
    for (const file of chosen) {
      if (file.name.includes('/') || file.name.length === 0) continue;
      const name = file.name.toUpperCase() === 'STONE.CFG' ? 'STONE.CFG' : file.name;
      files.set(name, new Uint8Array(await file.arrayBuffer()));
    }
    if (!files.has('STONE.CFG')) {
      stopRun();
      complain('No STONE.CFG among the files: choose a STONE.CFG and the palette file it names, together.');
      return;
    }
    // The stone in the address applies to the new scene as well; its view does not.
    let stone = null;
    try {
      stone = readAddress(location.search).stone;
    } catch (message) {
      stone = null;
    }
    const query = new URLSearchParams();
    if (stone !== null) query.set('stone', String(stone));
    history.replaceState(null, '', '?' + query.toString());
    lastFiles = files;
    await startRun(files, null, stone, null);
  }

  element('files').addEventListener('change', (event) => {
    if (event.target.files.length) startOwnScene(event.target.files);
    event.target.value = '';
    event.target.blur();
  });
  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    document.body.classList.add('dropping');
  });
  document.addEventListener('dragleave', () => document.body.classList.remove('dropping'));
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    document.body.classList.remove('dropping');
    if (event.dataTransfer.files.length) startOwnScene(event.dataTransfer.files);
  });

  // [SECTION] Offline: the page's service worker keeps this build of the site for use without a
  // network (service-worker.js). A newer build, once the worker has fetched all of it, takes over
  // from the next visit; it waits until this page has its module, so that a page never runs a
  // module of another build than its own script's.
  function offline() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    const takeOver = (registration) => {
      const waiting = registration.waiting;
      if (waiting === null) return;
      (factoryPromise || Promise.resolve()).then(() => waiting.postMessage('take over'), () => {
        waiting.postMessage('take over');
      });
    };
    navigator.serviceWorker.register('service-worker.js').then((registration) => {
      takeOver(registration);
      registration.addEventListener('updatefound', () => {
        const worker = registration.installing;
        worker.addEventListener('statechange', () => {
          if (worker.state === 'installed') takeOver(registration);
        });
      });
    }, (error) => console.warn(`No offline copy: ${error}`));
    navigator.serviceWorker.ready.then(() => { page.offline = true; });
  }
  page.offline = false;
  offline();

  startFromAddress(null);
})();

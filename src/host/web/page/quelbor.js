// quelbor.js -- the page: reads the address, runs the program's module, and is its screen,
// keyboard, speaker and disk
//
// [SECTION] Index: address, module loading, a run, screen, keys, speaker, saves, own scenes.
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
  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const room = Math.min((window.innerWidth - 24) * ratio / width,
                          (window.innerHeight - 24) * ratio / height);
    const scale = Math.max(1, Math.floor(room));
    canvas.style.width = `${width * scale / ratio}px`;
    canvas.style.height = `${height * scale / ratio}px`;
  }
  window.addEventListener('resize', fitCanvas);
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

  function keyEvent(event, down) {
    if (run === null || !page.running) return;
    if (down) page.keyAt = performance.now();
    startAudio();
    const module = run.module;
    let sent = 0;
    try {
      sent = module.ccall('quelbor_key', 'number', ['string', 'number', 'number', 'number'],
        [event.code, down ? 1 : 0, event.repeat ? 1 : 0, event.getModifierState('NumLock') ? 1 : 0]);
    } catch (error) {
      // The keyboard handler ended the program (the emergency exit); the page hears of it apart.
      if (!String(error).startsWith('quelbor:')) throw error;
      sent = 1;
    }
    page.keyBatches = module._quelbor_key_batches();
    page.settled = false;
    if (sent && !browserKeys.has(event.code)) event.preventDefault();
  }
  window.addEventListener('keydown', (event) => keyEvent(event, true));
  window.addEventListener('keyup', (event) => keyEvent(event, false));
  window.addEventListener('blur', () => {
    if (run !== null && page.running) run.module._quelbor_release_keys();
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

  startFromAddress(null);
})();

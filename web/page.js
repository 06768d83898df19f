// The page around the game: starts a run (played and recorded, or a demo watched), hands
// the browser's keys, visibility and sound to it, scales the screen, offers the
// recorded demo for download, and keeps the settings and every game played here
// (page_store.js). The game itself (nova-gate.js, WebAssembly) draws, paces
// and plays; window.novaGate tells what it shows, for the player's tools and the tests.
'use strict';

(function () {
  const kWidth = 720;
  const kHeight = 400;
  const kRecordingPath = '/recording.demo';
  const kReplayPath = '/replay.demo';
  const kLeastFilled = 0.75; // of a phone's room for the screen, at whole steps
  const kAudioBlock = 512; // samples the game renders at a time
  const kAudioBlocks = 4;  // queued for the audio thread: about 40 ms, which a tone starts within

  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d');
  const statusLine = document.getElementById('status');
  const messageLine = document.getElementById('message');
  const shapeBox = document.getElementById('shape');
  const runsList = document.getElementById('runs');

  // The settings of this visit: the stored ones, for what the address does not say.
  const kept = novaStore.loadSettings();

  // What the page shows, for anyone who looks (the browser tests do).
  const state = {
    phase: 'loading', // loading, running, ended, failed
    mode: null,       // 'play' or 'replay'
    screenHash: null, // of the screen last drawn
    exitStatus: null, // as the native game's
    finalHash: null,  // of the screen the run ended on
    problem: null,
    audio: 'not started', // not started, running, failed
    audioRate: 0,     // samples a second, once running
    audioTap: null,   // set to an array to receive a copy of every sound buffer
    commandLine: null, // the arguments the run was started with
  };
  window.novaGate = state;

  let game = null; // the running instance of the game, if any
  Object.defineProperty(state, 'game', { get: () => game }); // not enumerable: never in a JSON of the state
  let pendingStart = null;
  let notice = kept.problem || ''; // shown when the first run starts
  // What the pause menu can change, as the run going uses it; what it changes is stored.
  let runChoices = null;

  function showMessage(text) {
    messageLine.textContent = text;
    messageLine.hidden = !text;
  }

  function fail(problem) {
    state.phase = 'failed';
    state.problem = problem;
    showMessage(problem);
  }

  // --- The screen, as large as whole numbers allow: each of the PC's pixels becomes a
  // square of whole pixels of the display (not of the page, which a zoom or a high-density
  // display makes fractional), so none is drawn wider than its neighbour. The 4:3 shape
  // stretches the rows as a PC's monitor did.
  function scaleScreen() {
    const density = window.devicePixelRatio || 1;
    const shapeHeight = shapeBox.checked ? kWidth * 3 / 4 : kHeight;
    const touch = window.novaTouch && novaTouch.shown;
    const free = touch ? novaTouch.screenRoom() : { width: window.innerWidth - 16, height: window.innerHeight - 140 };
    const room = Math.min(free.width / kWidth, free.height / shapeHeight) * density;
    // On a phone, where whole steps would leave much of its small screen empty (or even one
    // is too large), the screen is scaled smoothly to fill the room.
    const whole = Math.floor(room);
    const scale = touch && whole < room * kLeastFilled ? room : Math.max(1, whole);
    canvas.classList.toggle('smooth', scale !== Math.floor(scale));
    canvas.style.width = kWidth * scale / density + 'px';
    canvas.style.height = shapeHeight * scale / density + 'px';
  }
  window.addEventListener('resize', scaleScreen);
  // A window moved to a display of another density is scaled anew.
  (function watchDensity() {
    matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`).addEventListener('change', () => {
      scaleScreen();
      watchDensity();
    }, { once: true });
  })();
  shapeBox.checked = kept.settings.monitor_shape;
  shapeBox.addEventListener('change', () => {
    scaleScreen();
    storeSettings({ monitor_shape: shapeBox.checked });
  });
  scaleScreen();

  // Only what the player changed is stored: a setting given by the address stays this
  // visit's own.
  function storeSettings(changes) {
    Object.assign(kept.settings, changes);
    const problem = novaStore.storeSettings(changes);
    if (problem) showMessage(problem);
  }

  // --- The screen: the game tells which stretches of its picture (in its own memory)
  // changed; with the next display frame those are put on the canvas, and nothing when
  // nothing changed.
  const painting = { instance: null, rgba: 0, width: 0, height: 0, image: null, stretches: new Map(), asked: false };

  function paintLater(instance, rgba, width, height, x, y, across, down) {
    if (instance !== painting.instance) {
      Object.assign(painting, { instance, rgba, width, height, image: null });
      painting.stretches.clear();
    }
    const key = y + ':' + down; // one stretch of each band of rows, wide enough for all its changes
    const known = painting.stretches.get(key);
    const right = Math.max(x + across, known ? known.x + known.across : 0);
    const left = Math.min(x, known ? known.x : x);
    painting.stretches.set(key, { x: left, y, across: right - left, down });
    if (!painting.asked) {
      painting.asked = true;
      requestAnimationFrame(paint);
    }
  }

  function paint() {
    painting.asked = false;
    const heap = painting.instance.HEAPU8.buffer;
    // The game's memory may have grown since: the picture is then in a new buffer.
    if (!painting.image || painting.image.data.buffer !== heap) {
      const pixels = new Uint8ClampedArray(heap, painting.rgba, painting.width * painting.height * 4);
      painting.image = new ImageData(pixels, painting.width, painting.height);
    }
    // Bands one under the other with the same stretch go in one call.
    const bands = [...painting.stretches.values()].sort((a, b) => a.y - b.y);
    painting.stretches.clear();
    let band = null;
    for (const next of bands) {
      if (band && band.y + band.down === next.y && band.x === next.x && band.across === next.across) {
        band.down += next.down;
        continue;
      }
      if (band) context.putImageData(painting.image, 0, 0, band.x, band.y, band.across, band.down);
      band = { ...next };
    }
    if (band) context.putImageData(painting.image, 0, 0, band.x, band.y, band.across, band.down);
  }

  // --- What the game calls.
  function hooksFor(instance) {
    return {
      draw(rgba, width, height, x, y, across, down) {
        if (instance === game) paintLater(instance, rgba, width, height, x, y, across, down);
      },
      screenShown(hash) {
        if (instance === game) state.screenHash = hash;
      },
      showStatus(text) {
        if (instance !== game) return;
        statusLine.textContent = text;
        novaPositionBar.follow(text);
      },
      // A demo is watched: the position bar's scale (position_bar.js).
      timeline(length, waits) {
        if (instance === game) novaPositionBar.show(length, waits);
      },
      jumpTaken() {
        if (instance === game) novaPositionBar.taken();
      },
      failed(problem) {
        if (instance === game) fail(problem);
      },
      screenClosed(hash) {
        if (instance === game) state.finalHash = hash;
      },
      // The pause menu changed the sound or the pace (all three are told, changed or not).
      menuChanged(mute, volume, pace) {
        if (instance !== game || !runChoices) return;
        const told = { mute, volume, pace };
        const changes = {};
        for (const name of Object.keys(told)) if (told[name] !== runChoices[name]) changes[name] = told[name];
        Object.assign(runChoices, changes);
        if (Object.keys(changes).length > 0) storeSettings(changes);
      },
      // `status` as the native game exits: 0 played to the end, 1 a limit was broken,
      // 128 + 2 stopped for another run.
      ended(status) {
        if (instance !== game) return;
        state.phase = 'ended';
        state.exitStatus = status;
        novaPositionBar.hide();
        if (state.mode === 'play') {
          lastRecording.instance = instance;
          // Once the game has given the browser its turn back.
          setTimeout(() => keepRun(instance), 0);
        }
        statusLine.textContent = status === 1 ? 'The game stopped on an error.' :
          state.mode === 'replay' ? 'The demo is over.' : 'The game is over.';
        game = null;
        if (pendingStart) {
          const start = pendingStart;
          pendingStart = null;
          start();
        }
      },
    };
  }

  // --- Runs. A new run first stops the one going (as Ctrl-C would), then starts.
  function startRun(mode, demoText) {
    const start = () => launch(mode, demoText);
    if (game) {
      pendingStart = start;
      game._nova_page_interrupt();
    } else {
      start();
    }
  }

  function launch(mode, demoText) {
    showMessage(notice);
    notice = '';
    statusLine.textContent = '';
    Object.assign(state, { phase: 'loading', mode, screenHash: null, exitStatus: null, finalHash: null, problem: null, commandLine: null });
    if (mode === 'replay') watchedDemo = demoText;
    const hooks = {};
    // What the game reports on standard error (a recording that failed) is shown too.
    const report = (text) => {
      console.warn(text);
      if (hooks.failed) showMessage(text.replace(/^nova-gate: /, ''));
    };
    createNovaGate({ nova: hooks, print: console.log, printErr: report }).then((instance) => {
      Object.assign(hooks, hooksFor(instance));
      game = instance;
      state.phase = 'running';
      if (audio.rate) instance._nova_page_audio_started(audio.rate);
      if (document.hidden) instance._nova_page_visibility(1);
      const args = [];
      if (mode === 'replay') {
        instance.FS.writeFile(kReplayPath, demoText);
        args.push('--replay', kReplayPath);
      } else {
        instance.startedAt = new Date();
        args.push('--record', kRecordingPath);
      }
      // The address wins over the stored settings, as the command line does natively.
      const query = new URLSearchParams(location.search);
      const settings = kept.settings;
      runChoices = {
        mute: query.has('mute') ? !['0', 'false'].includes(query.get('mute')) : settings.mute,
        volume: query.has('volume') ? Number(query.get('volume')) : settings.volume,
        pace: query.has('pace') ? Number(query.get('pace')) : settings.pace,
      };
      if (runChoices.mute) args.push('--mute');
      if (query.has('speed') && mode === 'play') args.push('--speed', query.get('speed'));
      args.push('--pace', query.has('pace') ? query.get('pace') : String(settings.pace));
      args.push('--volume', query.has('volume') ? query.get('volume') : String(settings.volume));
      if (query.has('nohold')) args.push('--no-hold');
      instance._nova_page_use_settings(settings.instant_hold_ms, settings.arrow_keys ? 1 : 0);
      state.commandLine = args;
      canvas.focus();
      instance.callMain(args);
    }, (error) => fail('The game could not be loaded: ' + error));
  }

  // --- Keys: the game's keys are kept from the browser's own use of them.
  function withText(instance, texts, use) {
    const pointers = texts.map((text) => {
      const size = instance.lengthBytesUTF8(text) + 1;
      const pointer = instance._malloc(size);
      instance.stringToUTF8(text, pointer, size);
      return pointer;
    });
    try {
      return use(...pointers);
    } finally {
      pointers.forEach((pointer) => instance._free(pointer));
    }
  }

  window.addEventListener('keydown', (event) => {
    startAudio();
    if (!game || event.target instanceof HTMLInputElement || event.target instanceof HTMLSelectElement) return;
    const taken = withText(game, [event.key, event.code], (key, code) =>
      game._nova_page_key(key, code, event.ctrlKey ? 1 : 0, event.altKey ? 1 : 0, event.metaKey ? 1 : 0));
    if (taken) event.preventDefault();
  });

  // --- Sound: browsers let it start only after the player clicked or typed. The game
  // renders blocks of samples on this thread; an AudioWorklet plays them on the audio
  // thread and hands each one back when played, for the next. (A ScriptProcessorNode
  // stands in where the page is not served securely, which an AudioWorklet needs.)
  const audio = { context: null, rate: 0 };

  function soundFailed(problem) {
    audio.context = 'none';
    state.audio = 'failed';
    showMessage(problem + ': the game plays without sound.');
  }

  // The game's next samples, in `block`; silence between runs.
  function fillBlock(block) {
    if (!game) return block.fill(0);
    const pointer = game._nova_page_audio_samples(block.length) >> 2;
    block.set(game.HEAPF32.subarray(pointer, pointer + block.length));
    return block;
  }

  function played(block) {
    if (state.audioTap) state.audioTap.push(block.slice());
  }

  async function workletGraph(context) {
    await context.audioWorklet.addModule('sound_worklet.js');
    const node = new AudioWorkletNode(context, 'nova-sound', { numberOfInputs: 0, outputChannelCount: [1] });
    const send = (block) => node.port.postMessage(fillBlock(block), [block.buffer]);
    node.port.onmessage = (event) => {
      played(event.data);
      send(event.data);
    };
    for (let i = 0; i < kAudioBlocks; ++i) send(new Float32Array(kAudioBlock));
    node.connect(context.destination);
  }

  function scriptGraph(context) {
    const node = context.createScriptProcessor(2 * kAudioBlock, 0, 1); // buffers of about 20 ms
    node.onaudioprocess = (event) => played(fillBlock(event.outputBuffer.getChannelData(0)));
    node.connect(context.destination);
  }

  function startAudio() {
    // A touch allows the sound only as it ends: the context made as it began starts then.
    if (audio.context && audio.context !== 'none' && audio.context.state === 'suspended' && !document.hidden) audio.context.resume();
    if (audio.context) return;
    const AudioContext = window.AudioContext || window.webkitAudioContext;
    if (!AudioContext) {
      soundFailed('This browser has no Web Audio');
      return;
    }
    try {
      audio.context = new AudioContext();
    } catch (error) {
      soundFailed('The sound could not start (' + error.message + ')');
      return;
    }
    const context = audio.context;
    const graph = context.audioWorklet ? workletGraph(context) : Promise.resolve(scriptGraph(context));
    Promise.all([graph, context.resume()]).then(() => {
      audio.rate = context.sampleRate;
      state.audioRate = audio.rate;
      state.audio = 'running';
      if (game) game._nova_page_audio_started(audio.rate);
    }, (error) => soundFailed('The sound could not start (' + (error.message || error) + ')'));
  }
  for (const gesture of ['pointerdown', 'pointerup', 'touchend']) window.addEventListener(gesture, startAudio);

  // --- A hidden tab pauses the game and its sound.
  document.addEventListener('visibilitychange', () => {
    if (game) game._nova_page_visibility(document.hidden ? 1 : 0);
    if (audio.context && audio.context !== 'none') {
      if (document.hidden) audio.context.suspend(); else audio.context.resume();
    }
  });

  // --- Demos: saved from the run played here, watched from a file or an address.
  // The demo of the game played last (or now, as far as it went); '' when none was played.
  const lastRecording = { instance: null };
  function recordedDemo() {
    const source = game && state.mode === 'play' ? game : lastRecording.instance;
    if (!source) return '';
    if (source === game) game._nova_page_flush_files();
    try {
      return source.FS.readFile(kRecordingPath, { encoding: 'utf8' });
    } catch (error) {
      return ''; // nothing recorded yet
    }
  }
  state.recordedDemo = recordedDemo;
  // The demo of the run going or ended last, as Share links it: watched, or played here.
  let watchedDemo = null;
  const demoShown = () => (state.mode !== 'replay' ? recordedDemo() : state.phase === 'failed' ? '' : watchedDemo);
  novaShare.offer({
    button: document.getElementById('share'), box: document.getElementById('shared'),
    field: document.getElementById('share-link'), note: document.getElementById('share-note'), demoShown, showMessage,
  });

  function saveDemo() {
    const text = recordedDemo();
    if (!text) {
      showMessage('There is no played game to save yet: play first, then save.');
      return;
    }
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
    link.download = 'nova-gate.demo';
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  }

  // --- Every game played here is kept (as its demo) and listed, to be watched again.
  function keepRun(instance) {
    let demo = '';
    try {
      demo = instance.FS.readFile(kRecordingPath, { encoding: 'utf8' });
    } catch (error) {
      return; // the game never started
    }
    if (!demo) return;
    const summary = withText(instance, [demo], (text) => instance.UTF8ToString(instance._nova_page_run_summary(text)));
    if (!summary) return; // it never left the title screen
    const problem = novaStore.keepRun({ started: instance.startedAt.toISOString(), summary, demo }, kept.settings.keep_runs);
    if (problem) showMessage(problem);
    listRuns();
  }

  // "2026-12-18 10:12" in the player's own time.
  function whenText(iso) {
    const when = new Date(iso);
    const two = (number) => String(number).padStart(2, '0');
    return `${when.getFullYear()}-${two(when.getMonth() + 1)}-${two(when.getDate())} ${two(when.getHours())}:${two(when.getMinutes())}`;
  }

  function listRuns() {
    const runs = novaStore.keptRuns();
    runsList.replaceChildren(new Option(`Watch a game played here (${runs.length})…`, ''));
    runs.forEach((run) => runsList.add(new Option(`${whenText(run.started)}  ${run.summary}`, run.started)));
    runsList.hidden = runs.length === 0;
  }
  runsList.addEventListener('change', () => {
    const run = novaStore.keptRuns().find((each) => each.started === runsList.value);
    runsList.value = '';
    if (run) startRun('replay', run.demo);
  });
  listRuns();
  // A game left by closing or leaving the page is kept as far as it went (and kept again,
  // in its place, should the browser bring the page back and the game go on).
  window.addEventListener('pagehide', () => {
    if (!game || state.mode !== 'play') return;
    game._nova_page_flush_files();
    keepRun(game);
  });

  function watchFile(file) {
    file.text().then((text) => startRun('replay', text), (error) => fail('The demo file could not be read: ' + error));
  }

  document.getElementById('play').addEventListener('click', () => startRun('play'));
  document.getElementById('save').addEventListener('click', saveDemo);
  document.getElementById('open').addEventListener('change', (event) => {
    if (event.target.files.length > 0) watchFile(event.target.files[0]);
    event.target.value = '';
  });
  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    document.body.classList.add('dropping');
  });
  document.addEventListener('dragleave', () => document.body.classList.remove('dropping'));
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    document.body.classList.remove('dropping');
    if (event.dataTransfer.files.length > 0) watchFile(event.dataTransfer.files[0]);
  });

  // --- Start: a demo named in the address is watched, else the game is played.
  if (typeof WebAssembly !== 'object' || typeof createNovaGate !== 'function') {
    fail(typeof WebAssembly !== 'object'
      ? 'This browser cannot run WebAssembly, which the game needs: please use a current browser.'
      : 'The game could not be loaded (nova-gate.js is missing).');
    return;
  }
  // ?demo= takes a path on this page's own server only (/demos/game.demo, demos/game.demo):
  // an address with a scheme (data:, blob:, http:) or a host is refused, so that a link
  // cannot make the page play what another site chose. A redirection off the server fails too.
  const demoAddress = new URLSearchParams(location.search).get('demo');
  const onThisServer = (address) => !/^[a-z][a-z0-9+.-]*:/i.test(address) &&
    new URL(address, location.href).origin === location.origin;
  const shownAddress = (address) => (address.length > 60 ? address.slice(0, 60) + '…' : address);
  // A run in the link's fragment (share.js) is watched first; so is one pasted in later,
  // whose damage leaves the run going as it is.
  const watchLinkedRun = () => novaShare.demoIn(location.hash).then((demo) => startRun('replay', demo),
    (problem) => (game ? showMessage(String(problem)) : fail(String(problem))));
  window.addEventListener('hashchange', () => {
    if (novaShare.holdsRun(location.hash)) watchLinkedRun();
  });
  if (novaShare.holdsRun(location.hash)) {
    watchLinkedRun();
  } else if (demoAddress && !onThisServer(demoAddress)) {
    fail('The demo ' + shownAddress(demoAddress) + ' is not watched: ?demo= takes a path on this server, such as /demos/game.demo.');
  } else if (demoAddress) {
    fetch(demoAddress, { mode: 'same-origin' }).then((response) => {
      if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
      return response.text();
    }).then((text) => startRun('replay', text), (error) => fail('The demo ' + shownAddress(demoAddress) + ' could not be loaded: ' + error.message));
  } else {
    startRun('play');
  }
})();

// Keys for a touch screen: the keypad's direction pad and 5, the space bar, the digits,
// Y and N, and the menu key, beside the screen (a phone held sideways) or under it.
// A touch on one types its key as the keyboard would: a key event on the window, which
// page.js hands to the game as any other (and the demo records). A held key repeats as a
// PC's keyboard repeats. Shown only on a touch screen; a keyboard still works beside them.
// window.novaTouch tells page.js how much room the keys leave the screen.
'use strict';

(function () {
  const kRepeatDelayMs = 500;
  const kRepeatEveryMs = 33; // about 30 a second
  const kGap = 8;            // between the screen and the keys, as in page.css

  // What each touch key types: KeyboardEvent's key and code (the keypad's with Num Lock on,
  // as the game reads them), and whether holding it repeats. The menu key is Ctrl+P; it
  // never repeats, or a held touch would open and close the menu by turns.
  const key = (label, name, code, extra = {}) => ({ label, name, code, repeats: true, ...extra });
  const kDirectionPad = [
    null, key('8', '8', 'Numpad8', { title: 'Up (8)' }), null,
    key('4', '4', 'Numpad4', { title: 'Left (4)' }), key('5', '5', 'Numpad5'), key('6', '6', 'Numpad6', { title: 'Right (6)' }),
    null, key('2', '2', 'Numpad2', { title: 'Down (2)' }), null,
    key('Space', ' ', 'Space', { wide: true, title: 'Fire (space)' }),
  ];
  const kAnswers = [
    ...'123456789'.split('').map((digit) => key(digit, digit, 'Digit' + digit)),
    key('Y', 'y', 'KeyY'), key('N', 'n', 'KeyN'),
    key('Menu', 'p', 'KeyP', { control: true, repeats: false, title: 'The menu (Ctrl+P)' }),
  ];

  function onTouchScreen() {
    return matchMedia('(pointer: coarse)').matches || navigator.maxTouchPoints > 0 || 'ontouchstart' in window;
  }

  function type(typed, repeat) {
    window.dispatchEvent(new KeyboardEvent('keydown', {
      key: typed.name, code: typed.code, ctrlKey: !!typed.control, repeat, bubbles: true, cancelable: true,
    }));
  }

  // One key repeats at a time, the last one touched, as on a keyboard.
  const held = { pointer: null, timer: null };
  function release(pointer) {
    if (pointer !== undefined && pointer !== held.pointer) return;
    clearTimeout(held.timer);
    held.pointer = null;
    held.timer = null;
  }

  function press(typed, event) {
    event.preventDefault(); // no focus moved, no mouse events made up, no selection
    release();
    type(typed, false);
    if (!typed.repeats) return;
    held.pointer = event.pointerId;
    const again = () => {
      type(typed, true);
      held.timer = setTimeout(again, kRepeatEveryMs);
    };
    held.timer = setTimeout(again, kRepeatDelayMs);
  }

  function panel(id, keys) {
    const box = document.createElement('div');
    box.id = id;
    box.className = 'touch-keys';
    for (const typed of keys) {
      if (!typed) {
        box.appendChild(document.createElement('span'));
        continue;
      }
      const button = document.createElement('button');
      button.type = 'button';
      button.tabIndex = -1; // the keyboard has these keys already
      button.textContent = typed.label;
      if (typed.title) button.setAttribute('aria-label', typed.title);
      if (typed.wide) button.className = 'wide';
      button.addEventListener('pointerdown', (event) => {
        button.classList.add('down');
        press(typed, event);
      });
      for (const end of ['pointerup', 'pointercancel', 'pointerleave']) {
        button.addEventListener(end, (event) => {
          button.classList.remove('down');
          release(event.pointerId);
        });
      }
      box.appendChild(button);
    }
    box.addEventListener('contextmenu', (event) => event.preventDefault()); // a long press holds, no menu
    return box;
  }

  const main = document.querySelector('main');
  const directionPad = panel('touch-pad', kDirectionPad);
  const answers = panel('touch-answers', kAnswers);
  main.append(directionPad, answers);

  function show() {
    if (document.body.classList.contains('touch')) return;
    document.body.classList.add('touch');
    window.dispatchEvent(new Event('resize')); // the screen makes room for the keys
  }
  // A touch screen the browser did not own up to shows them at its first touch.
  window.addEventListener('touchstart', show, { once: true, passive: true });
  document.addEventListener('visibilitychange', () => release());

  // The room left for the screen, in CSS pixels: sideways the keys flank it, upright they
  // sit under it; the status line and the buttons take their rows either way.
  function screenRoom() {
    const height = (element) => (element && !element.hidden ? element.getBoundingClientRect().height + kGap : 0);
    const rows = ['#status', '#message', 'nav'].map((selector) => height(document.querySelector(selector)))
      .reduce((sum, each) => sum + each, 0);
    const width = (element) => element.getBoundingClientRect().width + kGap;
    // The layout viewport's own size: a phone's innerWidth grows with whatever overflows it.
    const view = document.documentElement;
    const sideways = matchMedia('(orientation: landscape)').matches;
    const edges = 2 * kGap;
    return sideways
      ? { width: view.clientWidth - edges - width(directionPad) - width(answers), height: view.clientHeight - edges - rows }
      : { width: view.clientWidth - edges, height: view.clientHeight - edges - rows - Math.max(height(directionPad), height(answers)) };
  }

  // A line that appears, grows or wraps (a message, the buttons) takes room from the screen.
  const lines = new ResizeObserver(() => {
    if (document.body.classList.contains('touch')) requestAnimationFrame(() => window.dispatchEvent(new Event('resize')));
  });
  for (const selector of ['#status', '#message', 'nav']) lines.observe(document.querySelector(selector));

  window.novaTouch = {
    get shown() { return document.body.classList.contains('touch'); },
    screenRoom,
  };
  if (onTouchScreen()) document.body.classList.add('touch');
})();

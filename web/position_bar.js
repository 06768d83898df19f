// The position bar under the screen while a demo is watched: where the demo stands (the
// time watched of the whole at 1x, as the status line tells it), a tick at each screen
// that waits for the player, and a jump to the time the watcher clicks or drags to. A
// drag shows the time it would jump to; the jump is asked as it is let go. Hidden while
// a game is played. page.js tells it the game's news; it asks the game for the jump.
'use strict';

const novaPositionBar = (function () {
  const kSnapPixels = 6; // let go this near a tick, the jump lands on its waiting screen

  const bar = document.getElementById('position');
  const slider = document.getElementById('position-slider');
  const ticks = document.getElementById('position-ticks');
  const shown = document.getElementById('position-time');

  let length = 0;    // of the demo at 1x, in milliseconds
  let waits = [];    // where each wait for the player begins, in milliseconds
  let dragging = false;
  let asked = null;  // a jump the game has not taken yet: its time stays on show meanwhile
  let byPointer = false;

  // "4:02", as the status line writes its times.
  function clockText(ms) {
    const seconds = Math.floor(Math.max(ms, 0) / 1000);
    return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;
  }

  function showAt(ms, target) {
    slider.value = String(ms);
    shown.textContent = `${target ? '→ ' : ''}${clockText(ms)}/${clockText(length)}`;
    shown.classList.toggle('target', target);
    slider.setAttribute('aria-valuetext', shown.textContent);
  }

  // The time under the slider, or the tick's when it is that near.
  function targetTime() {
    const value = Number(slider.value);
    const room = kSnapPixels * length / Math.max(slider.clientWidth, 1);
    const near = waits.reduce((best, wait) => (Math.abs(wait - value) < Math.abs(best - value) ? wait : best), Infinity);
    return Math.abs(near - value) <= room ? near : value;
  }

  // A watched run starts (again after each jump): its length and its waits.
  function show(lengthMs, waitsMs) {
    length = lengthMs;
    waits = waitsMs;
    slider.max = String(Math.max(length, 1));
    ticks.replaceChildren(...waits.map((wait) => {
      const tick = document.createElement('span');
      tick.style.left = `${(100 * wait / Math.max(length, 1)).toFixed(3)}%`;
      tick.dataset.time = String(wait);
      return tick;
    }));
    if (bar.hidden) showAt(0, false);
    bar.hidden = false;
  }

  function hide() {
    bar.hidden = true;
    dragging = false;
    asked = null;
  }

  // The status line's "REPLAY 1x  poll 12/345  0:07/1:02 ...": the time watched.
  function follow(status) {
    const told = /\s(\d+):(\d\d)\/\d+:\d\d/.exec(status);
    if (!told || dragging || asked !== null || bar.hidden) return;
    showAt((Number(told[1]) * 60 + Number(told[2])) * 1000, false);
  }

  function taken() {
    asked = null;
  }

  // As wide as the screen, however page.js scales it.
  const screen = document.getElementById('screen');
  new ResizeObserver(() => {
    bar.style.width = screen.getBoundingClientRect().width + 'px';
  }).observe(screen);

  slider.addEventListener('pointerdown', () => {
    byPointer = true;
  });
  slider.addEventListener('input', () => {
    dragging = true;
    showAt(targetTime(), true);
  });
  slider.addEventListener('change', () => {
    const game = window.novaGate && window.novaGate.game;
    dragging = false;
    if (!game) return;
    asked = targetTime();
    showAt(asked, false);
    game._nova_page_jump(asked);
    // Let go of with the pointer, the keys are the viewer's again; the bar's own keys stay on it.
    if (byPointer) screen.focus();
    byPointer = false;
  });

  return { show, hide, follow, taken };
})();

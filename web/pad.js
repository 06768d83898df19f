// The page's gamepads: the game itself reads the first pad of the browser's standard layout
// (page_front_end.cpp); this says, for a while, when one is taken or let go, and has the
// game look at once.
'use strict';

(function () {
  const kNoticeMs = 4000; // as long as the window's title says it
  const messageLine = document.getElementById('message');

  function tell(text) {
    messageLine.textContent = text;
    messageLine.hidden = false;
    setTimeout(() => {
      if (messageLine.textContent === text) messageLine.hidden = true;
    }, kNoticeMs);
  }

  function changed(text) {
    tell(text);
    const game = window.novaGate && window.novaGate.game;
    if (game) game._nova_page_pad_changed();
  }

  window.addEventListener('gamepadconnected', (event) => {
    const pad = event.gamepad;
    changed(pad.mapping === 'standard' ? 'pad taken: ' + pad.id : 'pad not taken (its buttons have no standard layout): ' + pad.id);
  });
  window.addEventListener('gamepaddisconnected', (event) => {
    if (event.gamepad.mapping === 'standard') changed('pad let go: ' + event.gamepad.id);
  });
})();

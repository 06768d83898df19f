// The page's sound on the browser's audio thread: plays, in order, the blocks of samples
// the game renders on the page's own thread (page.js), and hands each block back once
// played, which asks for the next one in its place. Silence while no block is there.
'use strict';

class NovaSound extends AudioWorkletProcessor {
  constructor() {
    super();
    this.queue = []; // blocks to play, oldest first
    this.played = 0; // samples of the oldest block already played
    this.port.onmessage = (event) => this.queue.push(event.data);
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    let filled = 0;
    while (filled < out.length && this.queue.length > 0) {
      const block = this.queue[0];
      const count = Math.min(out.length - filled, block.length - this.played);
      out.set(block.subarray(this.played, this.played + count), filled);
      filled += count;
      this.played += count;
      if (this.played === block.length) {
        this.queue.shift();
        this.played = 0;
        this.port.postMessage(block, [block.buffer]);
      }
    }
    out.fill(0, filled);
    return true;
  }
}

registerProcessor('nova-sound', NovaSound);

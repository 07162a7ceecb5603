// The audio thread's side of the sound: plays the blocks of samples the game renders, asking for the next block
// each time a block's worth has been played. It starts with two blocks of silence queued, which is the margin a
// late answer has; when the queue runs dry it plays silence, and it drops the oldest samples when answers pile
// up, so that the delay stays what it was. Told to rest (the game has been silent for a while), it plays silence
// without asking until the game wakes it with a tone, and then starts as at first. For the tests and the
// measurements it can keep everything it plays.
'use strict';

class LeaperTones extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.block = options.processorOptions.block;
    // For the tests and the measurements: everything played is kept, and handed over when asked.
    this.kept = options.processorOptions.keep ? [] : null;
    this.port.onmessage = (event) => {
      if (event.data === 'rest') this.resting = true;
      else if (event.data === 'wake') this.start();
      else if (event.data === 'kept') this.handOver();
      else this.add(event.data);
    };
    this.start();
  }

  handOver() {
    const all = new Float32Array(this.kept.reduce((n, b) => n + b.length, 0));
    let at = 0;
    for (const b of this.kept) {
      all.set(b, at);
      at += b.length;
    }
    this.port.postMessage({ kept: all }, [all.buffer]);
  }

  start() {
    this.resting = false;
    this.queue = [new Float32Array(2 * this.block)];
    this.offset = 0;
    this.queued = 2 * this.block;
    this.played = 0;
    this.port.postMessage(this.block);
  }

  add(samples) {
    this.queue.push(samples);
    this.queued += samples.length;
    while (this.queued > 8 * this.block && this.queue.length > 1) {
      this.queued -= this.queue[0].length - this.offset;
      this.queue.shift();
      this.offset = 0;
    }
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    let i = 0;
    while (i < out.length && this.queue.length > 0) {
      const head = this.queue[0];
      const n = Math.min(out.length - i, head.length - this.offset);
      out.set(head.subarray(this.offset, this.offset + n), i);
      i += n;
      this.offset += n;
      this.queued -= n;
      if (this.offset === head.length) {
        this.queue.shift();
        this.offset = 0;
      }
    }
    out.fill(0, i);
    if (this.kept) this.kept.push(out.slice());
    const before = Math.floor(this.played / this.block);
    this.played += out.length;
    if (!this.resting && Math.floor(this.played / this.block) > before) this.port.postMessage(this.block);
    return true;
  }
}

registerProcessor('leaper-tones', LeaperTones);

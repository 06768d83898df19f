// The tones in a stretch of sound: each run of whole periods of one pitch, found from the
// rising zero crossings of the wave, the way a tuner listens. Two tones of the same pitch
// with no silence between them count as one.
const kLevel = 0.05;        // of full scale: well above the quiet between tones, far below a tone
const kSamePitch = 0.04;    // periods within 4 % of each other belong to one tone
const kShortestTone = 3;    // periods; anything shorter is the seam between two tones

// [{ frequency, periods }] in the order heard.
export function toneRuns(samples, rate) {
  const rises = [];
  let sign = 0;
  for (let i = 0; i < samples.length; ++i) {
    if (samples[i] > kLevel) {
      if (sign < 0) rises.push(i);
      sign = 1;
    } else if (samples[i] < -kLevel) {
      sign = -1;
    }
  }
  const runs = [];
  let current = null;
  for (let i = 1; i < rises.length; ++i) {
    const period = rises[i] - rises[i - 1];
    if (current && Math.abs(period - current.mean) / current.mean < kSamePitch) {
      current.total += period;
      current.periods += 1;
      current.mean = current.total / current.periods;
      continue;
    }
    if (current) runs.push(current);
    current = { total: period, periods: 1, mean: period };
  }
  if (current) runs.push(current);
  const tones = [];
  for (const run of runs.filter((r) => r.periods >= kShortestTone)) {
    const frequency = rate / run.mean;
    const last = tones[tones.length - 1];
    if (last && Math.abs(frequency - last.frequency) / last.frequency < kSamePitch) {
      last.periods += run.periods; // one tone broken by a stray crossing
    } else {
      tones.push({ frequency, periods: run.periods });
    }
  }
  return tones;
}

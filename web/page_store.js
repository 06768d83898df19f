// What the page keeps in the browser's storage for the next visit: the settings, in one
// entry under the names of the native game's settings file, and the runs played here,
// each as its demo, newest first. Nothing here may disturb a game: every failure becomes
// one line for the page to show.
'use strict';

const novaStore = (function () {
  const kSettingsKey = 'nova-gate.settings';
  const kRunsKey = 'nova-gate.runs';

  const wholeIn = (least, most) => (value) => Number.isInteger(value) && value >= least && value <= most;
  const isBoolean = (value) => typeof value === 'boolean';

  // Each setting the page keeps: its value when none is stored, and what it may be.
  const kSettings = {
    pace: { fallback: 100, valid: wholeIn(10, 1000), told: 'a whole percent from 10 to 1000' },
    mute: { fallback: false, valid: isBoolean, told: 'true or false' },
    volume: { fallback: 100, valid: wholeIn(0, 100), told: 'a whole percent from 0 to 100' },
    arrow_keys: { fallback: true, valid: isBoolean, told: 'true or false' },
    instant_hold_ms: { fallback: 33, valid: wholeIn(33, 250), told: 'a whole number of milliseconds from 33 to 250' },
    keep_runs: { fallback: 200, valid: wholeIn(0, 100000), told: 'a whole number from 0 to 100000' },
    monitor_shape: { fallback: false, valid: isBoolean, told: 'true or false' },
  };

  // A browser may refuse the page any storage (a file: address, a strict privacy setting).
  const storage = (() => {
    try {
      return window.localStorage;
    } catch (error) {
      return null;
    }
  })();

  function defaults() {
    return Object.fromEntries(Object.entries(kSettings).map(([name, setting]) => [name, setting.fallback]));
  }

  // The stored entry, parsed (null when there is none), or the one-line reason it cannot be.
  function readEntry(key) {
    const text = storage.getItem(key);
    if (text === null) return { entry: null };
    try {
      return { entry: JSON.parse(text) };
    } catch (error) {
      return { problem: 'as the entry is no JSON (' + error.message + ')' };
    }
  }

  const shortened = (text) => (text.length > 40 ? text.slice(0, 40) + '…' : text);
  const isPlainObject = (value) => value !== null && typeof value === 'object' && !Array.isArray(value);

  // The settings for this visit, and the one line that says why the stored ones are not
  // used when they are broken (they stay stored as they are, for the player to see).
  function loadSettings() {
    const settings = defaults();
    if (!storage) return { settings, problem: null };
    const { entry, problem } = readEntry(kSettingsKey);
    const refused = (why) => ({ settings, problem: `The stored settings (${kSettingsKey}) are not used, ${why}: the page plays with its defaults.` });
    if (problem) return refused(problem);
    if (entry === null) return { settings, problem: null };
    if (!isPlainObject(entry)) return refused('as the entry holds no JSON object');
    for (const [name, setting] of Object.entries(kSettings)) {
      if (!(name in entry)) continue;
      if (!setting.valid(entry[name])) return refused(`as ${name} is ${shortened(JSON.stringify(entry[name]))}, not ${setting.told}`);
    }
    for (const name of Object.keys(kSettings)) if (name in entry) settings[name] = entry[name];
    return { settings, problem: null };
  }

  // Stores the settings in `changes`, and those only: the others stay as stored. The
  // one-line problem when the browser refuses.
  function storeSettings(changes) {
    if (!storage) return 'The settings are not kept: this browser gives the page no storage.';
    const { entry } = readEntry(kSettingsKey);
    try {
      storage.setItem(kSettingsKey, JSON.stringify(Object.assign(isPlainObject(entry) ? entry : {}, changes)));
      return null;
    } catch (error) {
      return 'The settings are not kept: ' + error.message;
    }
  }

  // The runs kept, newest first: { started (ISO time), summary, demo }.
  function keptRuns() {
    if (!storage) return [];
    const { entry } = readEntry(kRunsKey);
    if (!Array.isArray(entry)) return [];
    return entry.filter((run) => run && typeof run.started === 'string' && typeof run.summary === 'string' &&
      typeof run.demo === 'string');
  }

  // Keeps `run` first (in place of what was kept of it before), then as many of the older
  // ones as `limit` and the storage allow: when the storage is full the oldest go first.
  // The one-line problem when even the new run alone cannot be kept.
  function keepRun(run, limit) {
    if (!storage) return 'This run was not kept: this browser gives the page no storage.';
    const runs = [run, ...keptRuns().filter((older) => older.started !== run.started)].slice(0, limit);
    for (;;) {
      try {
        storage.setItem(kRunsKey, JSON.stringify(runs));
        return null;
      } catch (error) {
        if (runs.length <= 1) return 'This run was not kept: ' + error.message;
        runs.pop();
      }
    }
  }

  return { loadSettings, storeSettings, keptRuns, keepRun, kSettingsKey, kRunsKey };
})();

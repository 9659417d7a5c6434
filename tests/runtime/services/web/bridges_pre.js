// Stands in for the page under node: a location and a localStorage that
// can be told to refuse writes, as a full or blocked one does.
var morvanisTestStore = {};
Module.preRun = [function() {
  globalThis.window = {
    location: { pathname: "/games/morvanis/index.html" },
    localStorage: {
      getItem: function(k) { return Object.prototype.hasOwnProperty.call(morvanisTestStore, k) ? morvanisTestStore[k] : null; },
      setItem: function(k, v) { if (globalThis.morvanisRefuseWrites) throw new Error("QuotaExceededError"); morvanisTestStore[k] = String(v); },
      removeItem: function(k) { delete morvanisTestStore[k]; }
    }
  };
}];

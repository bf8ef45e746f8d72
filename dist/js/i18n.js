// The page's two languages: string tables loaded from locales/, the choice kept in
// local storage and applied from the next start (the current view re-renders at once).
const I18N = (() => {
  const STORAGE_KEY = 'tnk_language';
  let lang = 'zh';
  let strings = {};

  // A missing or broken table leaves the page showing keys; nothing is reported.
  async function loadStrings() {
    try {
      const response = await fetch(`locales/${lang}.json`);
      if (!response.ok) throw new Error(response.statusText);
      const table = await response.json();
      strings = table !== null && typeof table === 'object' ? table : {};
    } catch {
      strings = {};
    }
  }

  function text(key, ...args) {
    const found = Object.hasOwn(strings, key) && strings[key] !== null ? String(strings[key]) : key;
    // Only the first occurrence of each placeholder is filled; a function keeps "$" in
    // an argument literal.
    return args.reduce((result, arg, i) => result.replace(`{${i}}`, () => String(arg)), found);
  }

  return {
    async init() {
      lang = localStorage.getItem(STORAGE_KEY) || 'zh';
      await loadStrings();
    },
    t: text,
    async setLang(code) {
      lang = code;
      localStorage.setItem(STORAGE_KEY, code);
      await loadStrings();
      if (typeof showView === 'function') showView(currentView);
    },
    getLang() {
      return lang;
    },
  };
})();

function t(key, ...args) {
  return I18N.t(key, ...args);
}

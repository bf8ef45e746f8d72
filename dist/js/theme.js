// Colour themes: the chosen id lives in local storage and reaches the style sheets
// as the data-theme attribute of the root element.
const THEME = (() => {
  const STORAGE_KEY = 'tnk_theme';
  const themes = [
    { id: 'midnight-indigo', zh: '午夜靛蓝', en: 'Midnight Indigo', preview: '#6366F1' },
    { id: 'onyx-gold', zh: '玛瑙金', en: 'Onyx Gold', preview: '#F59E0B' },
    { id: 'royal-amethyst', zh: '紫晶皇权', en: 'Royal Amethyst', preview: '#A855F7' },
    { id: 'deep-ocean', zh: '深洋蓝白', en: 'Deep Ocean', preview: '#38BDF8' },
    { id: 'emerald-dark', zh: '翡翠暗夜', en: 'Emerald Dark', preview: '#22C55E' },
  ];
  let current = 'midnight-indigo';

  function apply(id) {
    current = id;
    document.documentElement.setAttribute('data-theme', id);
  }

  return {
    // Without a stored id the root keeps no attribute and the default block applies.
    init() {
      const stored = localStorage.getItem(STORAGE_KEY);
      if (stored) apply(stored);
    },
    getCurrent() {
      return current;
    },
    getThemes() {
      return themes.map((theme) => ({ ...theme }));
    },
    setTheme(id) {
      apply(id);
      localStorage.setItem(STORAGE_KEY, id);
      // The settings view marks the active theme, so it is the one view to redraw.
      if (typeof showView === 'function' && currentView === 'settings') showView('settings');
    },
  };
})();

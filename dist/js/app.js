// The page's core: run mode and command bridge, shared helpers, router, the accounts
// and settings views, the lock screens, the account-creation functions, the sample
// backend of a plain browser, and the start-up sequence.

// The shell installs hostBridge before any page script runs; without it the page runs
// in a plain browser and answers its own calls.
const isNativeHost = typeof window.hostBridge !== 'undefined';

async function invokeCommand(cmd, args = {}) {
  if (isNativeHost) return await window.hostBridge.invoke(cmd, args);
  return await simulateBackend(cmd, args);
}

// ---- Shared helpers --------------------------------------------------------------

function escapeHTML(str) {
  if (!str) return '';
  return String(str)
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;')
    .replace(/'/g, '&#39;');
}

// The amount format is fixed to zh-CN; it does not follow the page language. The
// engine's sums can be negative zero, which is no debt: only a negative amount that
// still shows a digit after rounding gets its minus sign.
const CURRENCY_FORMAT = new Intl.NumberFormat('zh-CN', {
  minimumFractionDigits: 2,
  maximumFractionDigits: 2,
  signDisplay: 'negative',
});

function formatCurrency(amount) {
  return '¥' + CURRENCY_FORMAT.format(amount);
}

// A figure card's value; its length lets the style sheet shrink a long figure to fit.
function statValueMarkup(colour, text) {
  return `<div class="stat-value ${colour}" style="--figure-length:${text.length}">${text}</div>`;
}

function formatDate(dateStr) {
  if (!dateStr) return '-';
  return String(dateStr).substring(0, 10);
}

function localDateText(date) {
  const month = String(date.getMonth() + 1).padStart(2, '0');
  const day = String(date.getDate()).padStart(2, '0');
  return `${date.getFullYear()}-${month}-${day}`;
}

function todayStr() {
  return localDateText(new Date());
}

function currentMonthStart() {
  const now = new Date();
  return localDateText(new Date(now.getFullYear(), now.getMonth(), 1));
}

function showToast(message, type = 'info') {
  let holder = document.querySelector('.toast-container');
  if (!holder) {
    holder = document.createElement('div');
    holder.className = 'toast-container';
    document.body.appendChild(holder);
  }
  const toast = document.createElement('div');
  toast.className = `toast ${type}`;
  toast.textContent = message;
  holder.appendChild(toast);
  setTimeout(() => {
    toast.style.transition = 'opacity 0.3s';
    toast.style.opacity = '0';
    setTimeout(() => toast.remove(), 300);
  }, 3000);
}

// ---- Router ----------------------------------------------------------------------

const NAV_VIEWS = ['dashboard', 'accounts', 'transactions', 'reports', 'settings'];

// Filled at start-up, once every script has defined its render functions.
let views = {};
let currentView = 'dashboard';

// Views that read the books. While the page knows the books to be locked, or not set up
// yet, they give way to the lock screen in force: 'unlock' or 'first-run'.
const BOOK_VIEWS = ['dashboard', 'accounts', 'transactions', 'new-transaction', 'reports'];
let lockScreen = null;

// Each showView starts a new render; a render that finds the ticket moved on was
// overtaken by a later view and must leave the container alone.
let viewTicket = 0;

function writeView(container, ticket, markup) {
  if (ticket !== viewTicket) return false;
  container.innerHTML = markup;
  return true;
}

// The control that has the focus inside the container, as selectors that find it again
// in the view drawn anew, best first: by its id, else by the argument it carries as data,
// then the other controls carrying the same kind of data, those after it first and then
// those before it, nearest first (a voided row's button is gone, the next row's is not).
// The empty list for a control known by neither; null when the focus is elsewhere.
function focusedControl(container) {
  const element = document.activeElement;
  if (!element || !container.contains(element)) return null;
  if (element.id) return [`#${CSS.escape(element.id)}`];
  const names = [...element.attributes].map((attribute) => attribute.name).filter((name) => name.startsWith('data-'));
  if (!names.length) return [];
  const selectorOf = (control) =>
    control.localName + names.map((name) => `[${name}="${CSS.escape(control.getAttribute(name))}"]`).join('');
  const kind = [...container.querySelectorAll(element.localName + names.map((name) => `[${name}]`).join(''))];
  const at = kind.indexOf(element);
  return [element, ...kind.slice(at + 1), ...kind.slice(0, at).reverse()].map(selectorOf);
}

// Drawing the view again took the focused control away, and the focus fell to the top of
// the page: it goes to the first of the controls found again, or to the view's heading
// when none is. A focus that the render or the user has put somewhere meanwhile stays there.
function restoreFocus(container, selectors) {
  if (document.activeElement && document.activeElement !== document.body) return;
  const control = selectors.map((selector) => container.querySelector(selector)).find(Boolean);
  if (control) {
    control.focus();
    return;
  }
  const heading = container.querySelector('h2');
  if (!heading) return;
  // Out of the tab order, as a heading should be, yet able to hold the focus; the view
  // keeps its place rather than scroll up to it.
  heading.tabIndex = -1;
  heading.focus({ preventScroll: true });
}

function showView(view) {
  if (lockScreen && BOOK_VIEWS.includes(view)) view = lockScreen;
  const container = document.getElementById('view-container');
  const content = document.getElementById('content');
  // A new view opens at its top; the same view drawn again (a new theme or language, after
  // a void) keeps the place and the focus. Its placeholders are shorter than the view, so
  // the place is put back once the view is written.
  const again = view === currentView;
  const focused = again ? focusedControl(container) : null;
  const place = again ? content.scrollTop : 0;
  if (!again) content.scrollTo({ top: 0, behavior: 'instant' });
  currentView = view;
  viewTicket += 1;
  const position = NAV_VIEWS.indexOf(view);
  document.querySelectorAll('.nav-item').forEach((item, i) => {
    item.classList.toggle('active', i === position);
  });
  // data-shown names the view once its render has finished, listeners and chart included;
  // placeholders and a view still waiting for its answers never carry it.
  delete container.dataset.shown;
  if (Object.hasOwn(views, view)) {
    container.innerHTML = renderSkeleton(view);
    const ticket = viewTicket;
    Promise.resolve(views[view](container)).then(() => {
      if (ticket !== viewTicket) return;
      if (again) content.scrollTo({ top: place, behavior: 'instant' });
      if (focused !== null) restoreFocus(container, focused);
      container.dataset.shown = view;
    });
  } else {
    container.innerHTML = `<div class="empty-state"><p>${t('common.loadError')}</p></div>`;
    container.dataset.shown = view;
  }
}

// ---- Placeholders ----------------------------------------------------------------

function skeletonLine(style = '', short = false) {
  const styleAttr = style ? ` style="${style}"` : '';
  return `<div class="skeleton skeleton-text${short ? ' short' : ''}"${styleAttr}></div>`;
}

function skeletonStats(count) {
  return `<div class="stats-grid">${'<div class="skeleton skeleton-stat"></div>'.repeat(count)}</div>`;
}

function skeletonTable(columns, rows) {
  const head = `<tr>${`<th>${skeletonLine('width:60px')}</th>`.repeat(columns)}</tr>`;
  const row = `<tr>${`<td>${skeletonLine()}</td>`.repeat(columns)}</tr>`;
  return `<div class="card"><table class="data-table"><thead>${head}</thead><tbody>${row.repeat(rows)}</tbody></table></div>`;
}

function skeletonHeader(width, withSubtitle) {
  const subtitle = withSubtitle ? skeletonLine('height:16px', true) : '';
  return `<div class="page-header">${skeletonLine(`width:${width}px;height:24px`)}${subtitle}</div>`;
}

function renderSkeleton(type) {
  switch (type) {
    case 'dashboard':
      return (
        skeletonHeader(180, true) +
        skeletonStats(6) +
        `<div class="card"><div class="card-header">${skeletonLine('width:140px')}</div>` +
        `<div class="card-body">${(skeletonLine() + skeletonLine('', true)).repeat(3)}</div></div>`
      );
    case 'accounts':
      return skeletonHeader(120, false) + skeletonTable(4, 6);
    case 'transactions':
      return skeletonHeader(140, false) + skeletonTable(5, 4);
    case 'reports':
      return (
        skeletonHeader(140, true) +
        skeletonStats(3) +
        `<div class="card"><div class="card-header">${skeletonLine('width:160px')}</div>` +
        `<div class="card-body">${skeletonLine().repeat(4)}</div></div>`
      );
    case 'settings':
      return (
        skeletonHeader(130, false) +
        `<div class="card"><div class="card-body">${skeletonLine('width:160px;height:18px')}${skeletonLine('', true)}` +
        '<div style="display:flex;gap:12px;margin:12px 0">' +
        '<div class="skeleton" style="width:200px;height:36px"></div>'.repeat(2) +
        '</div><div class="skeleton" style="width:100px;height:36px"></div></div></div>'
      );
    default:
      return `<div class="loading-screen"><p>${t('common.loading')}</p></div>`;
  }
}

// ---- Accounts view ---------------------------------------------------------------

function accountTypeBadge(type) {
  let modifier = '';
  if (type === 'income' || type === 'equity') modifier = ' badge-income';
  else if (type === 'expense') modifier = ' badge-expense';
  return `<span class="badge${modifier}">${escapeHTML(type)}</span>`;
}

function accountRow(account, isParent, hasChildren) {
  const code = escapeHTML(account.code);
  const name = escapeHTML(account.name);
  const badge = hasChildren ? ` <span class="summary-badge">${t('common.summary')}</span>` : '';
  const sign = account.balance >= 0 ? 'positive' : 'negative';
  const codeCell = isParent ? `<strong>${code}</strong>` : code;
  const nameCell = isParent
    ? `<strong>${name}</strong>${badge}`
    : `<span style="padding-left:32px">${name}</span>`;
  return (
    `<tr class="${isParent ? 'parent-row' : 'child-row'}">` +
    `<td>${codeCell}</td><td>${nameCell}</td><td>${accountTypeBadge(account.type)}</td>` +
    `<td class="amount ${sign}">${formatCurrency(account.balance)}</td></tr>`
  );
}

function isTopLevelAccount(account) {
  return account.parent_id === null || account.parent_id === undefined;
}

// A two-level tree: accounts deeper down, or whose parent is not listed, are not shown.
function accountTreeRows(accounts) {
  const topLevel = accounts.filter(isTopLevelAccount);
  return topLevel
    .map((parent) => {
      const children = accounts.filter((account) => account.parent_id === parent.id);
      return accountRow(parent, true, children.length > 0) + children.map((child) => accountRow(child, false, false)).join('');
    })
    .join('');
}

async function renderAccounts(container) {
  const ticket = viewTicket;
  let markup;
  try {
    const accounts = await invokeCommand('cmd_get_accounts');
    markup =
      `<div class="page-header"><h2>${t('accounts.title')}</h2><p>${t('accounts.subtitle')}</p></div>` +
      '<div class="card"><table class="data-table"><thead><tr>' +
      `<th>${t('accounts.code')}</th><th>${t('accounts.name')}</th><th>${t('accounts.type')}</th>` +
      `<th class="align-right">${t('accounts.balance')}</th></tr></thead>` +
      `<tbody>${accountTreeRows(accounts)}</tbody></table></div>`;
  } catch {
    markup = `<div class="empty-state"><p>${t('common.loadError')}</p></div>`;
  }
  writeView(container, ticket, markup);
}

// ---- Settings view ---------------------------------------------------------------

// The example date of the password fields, the same as in the string tables' texts.
const PASSWORD_EXAMPLE = '19880315';

// The question is stored in Chinese whatever the page language.
const SECURITY_QUESTIONS = [
  { value: '', label: 'settings.selectQuestion' },
  { value: '您母亲的名字是？', label: 'sq.mother' },
  { value: '您父亲的名字是？', label: 'sq.father' },
  { value: '您小学的名称是？', label: 'sq.school' },
  { value: '您最喜欢的颜色是？', label: 'sq.color' },
  { value: '您第一只宠物的名字是？', label: 'sq.pet' },
  { value: '您出生的城市是？', label: 'sq.city' },
];

const TECH_STACK = 'GTK 3 / WebKitGTK + C++23 + SQLCipher 4';

// Every group after the first is set off from the one above it.
const LATER_SETTING_GROUP = 'border-top:1px solid var(--border);padding-top:20px';

function passwordInputGroup(id, labelKey, autocomplete) {
  return (
    `<div class="form-group"><label for="${id}">${t(labelKey)}</label>` +
    `<input type="password" id="${id}" placeholder="${PASSWORD_EXAMPLE}" maxlength="8" inputmode="numeric" autocomplete="${autocomplete}"></div>`
  );
}

function keepDigits(field) {
  field.value = field.value.replace(/\D/g, '');
}

// The password fields among `selectors` drop every non-digit as the user types.
function keepDigitsIn(container, selectors) {
  selectors.forEach((selector) => {
    const field = container.querySelector(selector);
    field.addEventListener('input', () => keepDigits(field));
  });
}

function cleanPassword(value) {
  return value.replace(/\D/g, '').slice(0, 8);
}

function encryptionGroup() {
  const questions = SECURITY_QUESTIONS.map((question) => `<option value="${question.value}">${t(question.label)}</option>`).join('');
  return (
    `<div class="setting-group"><h3>${t('settings.encryption')}</h3>` +
    `<p class="setting-description">${t('settings.encryptionDesc')}</p>` +
    // A form, so that Return in a field sets the password as the button does.
    '<form id="encryption-form" novalidate><div class="form-row">' +
    passwordInputGroup('enc-password', 'settings.passwordLabel', 'new-password') +
    passwordInputGroup('enc-confirm', 'settings.passwordConfirm', 'new-password') +
    `</div><p class="form-hint">${t('settings.passwordHint')}</p>` +
    '<div class="form-row" style="margin-top:12px">' +
    `<div class="form-group"><label for="enc-sq">${t('settings.securityQuestion')}</label><select id="enc-sq">${questions}</select></div>` +
    `<div class="form-group"><label for="enc-sa">${t('settings.securityAnswer')}</label>` +
    `<input type="text" id="enc-sa" placeholder="${t('settings.securityAnswerPlaceholder')}"></div></div>` +
    `<button type="submit" class="btn btn-primary" id="set-encryption-btn">${t('settings.setEncryption')}</button></form>` +
    '<div id="crypto-result" style="margin-top:12px"></div></div>'
  );
}

// With a password set and the books locked a set-up would only be refused, so the group
// leads to the unlock screen instead.
function lockedEncryptionGroup() {
  return (
    `<div class="setting-group"><h3>${t('settings.encryption')}</h3>` +
    `<p class="setting-description">${t('lock.settingsLocked')}</p>` +
    `<button type="button" class="btn btn-primary" id="settings-unlock-btn">${t('lock.settingsUnlockAction')}</button></div>`
  );
}

function languageGroup() {
  const button = (code, key) =>
    `<button type="button" class="btn ${I18N.getLang() === code ? 'btn-primary' : 'btn-secondary'}" data-lang="${code}">${t(key)}</button>`;
  return (
    `<div class="setting-group" style="${LATER_SETTING_GROUP}"><h3>${t('settings.language')}</h3>` +
    `<p class="setting-description">${t('settings.languageDesc')}</p>` +
    `<div style="display:flex;gap:10px">${button('zh', 'settings.zhCN')}${button('en', 'settings.enUS')}</div></div>`
  );
}

function themeGroup() {
  const buttons = THEME.getThemes().map((theme) => {
    const active = theme.id === THEME.getCurrent() ? ' active' : '';
    const name = I18N.getLang() === 'zh' ? theme.zh : theme.en;
    return (
      `<button type="button" class="theme-btn${active}" data-theme-id="${escapeHTML(theme.id)}">` +
      `<span class="theme-preview-dot" style="background:${theme.preview || 'var(--accent)'}"></span>${escapeHTML(name)}</button>`
    );
  });
  return (
    `<div class="setting-group" style="${LATER_SETTING_GROUP}"><h3>${t('settings.theme')}</h3>` +
    `<p class="setting-description">${t('settings.themeDesc')}</p><div class="theme-buttons">${buttons.join('')}</div></div>`
  );
}

function systemInfoGroup() {
  const rows = [
    { label: 'settings.appName', value: 'Tarnwick' },
    { label: 'settings.version', value: 'v1.0.2' },
    { label: 'settings.techStack', value: TECH_STACK },
    { label: 'settings.encryptionAlgo', value: 'AES-256-GCM + PBKDF2' },
    { label: 'settings.runMode', value: t(isNativeHost ? 'settings.runModeNative' : 'settings.runModeBrowser') },
  ];
  return (
    `<div class="setting-group" style="${LATER_SETTING_GROUP}"><h3>${t('settings.systemInfo')}</h3>` +
    '<table class="data-table" style="max-width:400px"><tbody>' +
    rows.map((row) => `<tr><td>${t(row.label)}</td><td>${row.value}</td></tr>`).join('') +
    '</tbody></table></div>'
  );
}

async function renderSettings(container) {
  const locked = lockScreen === 'unlock';
  const markup =
    `<div class="page-header"><h2>${t('settings.title')}</h2><p>${t('settings.subtitle')}</p></div>` +
    `<div class="card"><div class="card-body">${locked ? lockedEncryptionGroup() : encryptionGroup()}` +
    `${languageGroup()}${themeGroup()}${systemInfoGroup()}</div></div>`;
  if (!writeView(container, viewTicket, markup)) return;
  if (locked) {
    container.querySelector('#settings-unlock-btn').addEventListener('click', () => showView('unlock'));
  } else {
    keepDigitsIn(container, ['#enc-password', '#enc-confirm']);
    container.querySelector('#encryption-form').addEventListener('submit', (event) => {
      event.preventDefault();
      setEncryptionPassword();
    });
  }
  container.querySelectorAll('[data-lang]').forEach((button) => {
    button.addEventListener('click', () => I18N.setLang(button.dataset.lang));
  });
  container.querySelectorAll('[data-theme-id]').forEach((button) => {
    button.addEventListener('click', () => THEME.setTheme(button.dataset.themeId));
  });
}

// The same rule as the command layer's: eight digits, a real date from 1900 to 2100,
// not after today.
function isValidYYYYMMDD(str) {
  if (typeof str !== 'string' || !/^\d{8}$/.test(str)) return false;
  const year = Number(str.slice(0, 4));
  const month = Number(str.slice(4, 6));
  const day = Number(str.slice(6, 8));
  if (year < 1900 || year > 2100 || month < 1 || month > 12 || day < 1 || day > 31) return false;
  const date = new Date(year, month - 1, day);
  if (date.getFullYear() !== year || date.getMonth() !== month - 1 || date.getDate() !== day) return false;
  return date.getTime() <= Date.now();
}

// A set-up that put its password in force but could not open the books yet: the next
// start opens them with it, so the page says so rather than that nothing was set.
const SET_BUT_NOT_OPENED = '密码已设置，但加密数据库未能打开';

function setUpRefusalKey(text) {
  return text.startsWith(SET_BUT_NOT_OPENED) ? 'settings.passwordSetBooksNotOpened' : 'settings.encryptFailed';
}

async function setEncryptionPassword() {
  const passwordField = document.getElementById('enc-password');
  const confirmField = document.getElementById('enc-confirm');
  const password = cleanPassword(passwordField.value);
  const confirmation = cleanPassword(confirmField.value);
  const question = document.getElementById('enc-sq').value;
  const answer = document.getElementById('enc-sa').value.trim();
  if (!isValidYYYYMMDD(password)) {
    passwordField.value = password;
    return showToast(t('settings.invalidDateFormat'), 'error');
  }
  if (password !== confirmation) {
    confirmField.value = confirmation;
    return showToast(t('settings.passwordMismatch'), 'error');
  }
  if (!question || !answer) return showToast(t('settings.securityRequired'), 'error');

  // Each set-up derives keys for a second or so; a second press would only queue another.
  // A disabled button loses the focus, which it takes back once the call has answered.
  const button = document.getElementById('set-encryption-btn');
  const result = document.getElementById('crypto-result');
  const hadFocus = document.activeElement === button;
  button.disabled = true;
  try {
    await invokeCommand('cmd_set_password', { password, securityQuestion: question, securityAnswer: answer });
  } catch (reason) {
    return showToast(t(setUpRefusalKey(refusalText(reason))), 'error');
  } finally {
    button.disabled = false;
    if (hadFocus && (!document.activeElement || document.activeElement === document.body)) button.focus();
  }
  // A successful set-up leaves the program unlocked.
  lockScreen = null;
  result.innerHTML = `<p style="color:var(--positive);font-weight:600">${t('settings.encryptSuccess')}</p>`;
  showToast(t('toast.encryptSet'), 'success');
}

// ---- Lock screens ----------------------------------------------------------------

// Every start of the program is locked. Without an answer here the views show their
// own load errors.
async function readLockScreen() {
  if (!isNativeHost) return null;
  try {
    const hasSetup = await invokeCommand('cmd_has_setup');
    if (await invokeCommand('cmd_is_unlocked')) return null;
    return hasSetup ? 'unlock' : 'first-run';
  } catch {
    return null;
  }
}

// Unlocking and resetting derive keys for a second or more, and the unlock back-off can
// wait far longer; only one such call runs at a time, whatever the screen shows meanwhile.
let lockCallPending = false;

function paintLockButton(button) {
  button.disabled = lockCallPending;
  if (lockCallPending) {
    button.setAttribute('aria-busy', 'true');
    button.innerHTML = `<span class="spinner" aria-hidden="true"></span>${t(button.dataset.busy)}`;
  } else {
    button.removeAttribute('aria-busy');
    button.textContent = t(button.dataset.idle);
  }
}

// A pending call also closes a lock screen's other ways out: the screen they lead to
// would wait behind the call, and the call's outcome would land on a screen gone.
function paintLockScreen(container) {
  container.querySelectorAll('.lock-submit').forEach(paintLockButton);
  container.querySelectorAll('.lock-card .link-btn').forEach((button) => {
    button.disabled = lockCallPending;
  });
}

function setLockCallPending(pending) {
  lockCallPending = pending;
  paintLockScreen(document);
}

function lockSubmitButton(id, idleKey, busyKey) {
  return `<button type="submit" class="btn btn-primary lock-submit" id="${id}" data-idle="${idleKey}" data-busy="${busyKey}"></button>`;
}

// The bridge rejects with the command's text; it is only matched, never shown.
function refusalText(reason) {
  return typeof reason === 'string' ? reason : String(reason?.message ?? reason);
}

// The shell runs a command on the window's own thread, so the window paints nothing
// until the call returns, and it shows what the page paints only a frame or so later: a
// few frames let the busy state reach the screen before the call goes out.
async function afterPaint() {
  for (let frame = 0; frame < 6; frame += 1) await new Promise((resolve) => requestAnimationFrame(resolve));
}

// Answers null on success, else the refusal's text.
async function lockCall(cmd, args) {
  setLockCallPending(true);
  await afterPaint();
  try {
    await invokeCommand(cmd, args);
    return null;
  } catch (reason) {
    return refusalText(reason);
  } finally {
    setLockCallPending(false);
  }
}

// The last message of each lock screen's line, by string key. The window delivers a
// click made during a call only after its answer, so the screen may be drawn again
// right after the message is shown: the new drawing shows it too.
const lockMessages = {};

function showLockMessage(id, key) {
  lockMessages[id] = key;
  const line = document.getElementById(id);
  if (line) line.textContent = key ? t(key) : '';
}

function lockMessageLine(id) {
  const key = lockMessages[id];
  return `<p class="lock-message" id="${id}" role="alert">${key ? t(key) : ''}</p>`;
}

function lockBadge(kind) {
  return (
    `<div class="lock-badge lock-badge--${kind}" aria-hidden="true">` +
    '<svg width="28" height="28" viewBox="0 0 32 32" xmlns="http://www.w3.org/2000/svg">' +
    '<path fill="#fff" d="M16 3 C10 5, 6 8, 5 12 L5 18 Q5 25, 16 28 Q27 25, 27 18 L27 12 C26 8, 22 5, 16 3 Z"/></svg></div>'
  );
}

function lockCard(kind, titleKey, textKey, body) {
  return (
    `<div class="lock-screen"><div class="card lock-card"><div class="card-body">${lockBadge(kind)}` +
    `<h2>${t(titleKey)}</h2><p class="lock-text">${t(textKey)}</p>${body}</div></div></div>`
  );
}

const WRONG_PASSWORD = '密码错误';
const TOO_MANY_ATTEMPTS = '尝试次数过多';
const WRONG_ANSWER = '安全问题答案错误';
// Every guess is recorded before it is judged; when the record cannot be written (a full
// disk, a read-only folder) the guess is not judged at all, and no retry mends that.
const NOT_RECORDED = '写入失败: ';

function resetRefusalKey(text) {
  if (text === WRONG_ANSWER) return 'lock.wrongAnswer';
  if (text.startsWith(TOO_MANY_ATTEMPTS)) return 'lock.tooManyAnswers';
  if (text.startsWith(NOT_RECORDED)) return 'lock.answerNotTried';
  return 'lock.resetFailed';
}

function unlockRefusalKey(text) {
  if (text === WRONG_PASSWORD) return 'lock.wrongPassword';
  if (text.startsWith(TOO_MANY_ATTEMPTS)) return 'lock.tooManyAttempts';
  if (text.startsWith(NOT_RECORDED)) return 'lock.passwordNotTried';
  return 'lock.unlockFailed';
}

async function renderUnlock(container) {
  const form =
    '<form id="unlock-form" novalidate>' +
    passwordInputGroup('unlock-password', 'lock.passwordLabel', 'current-password') +
    lockMessageLine('unlock-error') +
    lockSubmitButton('unlock-submit', 'lock.unlock', 'lock.unlocking') +
    `</form><button type="button" class="link-btn" id="forgot-password-btn">${t('lock.forgotPassword')}</button>`;
  if (!writeView(container, viewTicket, lockCard('locked', 'lock.unlockTitle', 'lock.unlockText', form))) return;
  keepDigitsIn(container, ['#unlock-password']);
  container.querySelector('#unlock-form').addEventListener('submit', (event) => {
    event.preventDefault();
    unlockBooks();
  });
  container.querySelector('#forgot-password-btn').addEventListener('click', () => showView('reset-password'));
  paintLockScreen(container);
  container.querySelector('#unlock-password').focus();
}

async function unlockBooks() {
  if (lockCallPending) return;
  const password = document.getElementById('unlock-password').value;
  // Every stored password has eight digits; anything else would only count as a failure.
  if (!/^\d{8}$/.test(password)) return showLockMessage('unlock-error', 'lock.passwordRequired');
  showLockMessage('unlock-error', '');
  const refusal = await lockCall('cmd_unlock', { password });
  if (refusal === null) {
    lockScreen = null;
    return showView('dashboard');
  }
  const field = document.getElementById('unlock-password');
  if (field) field.value = '';
  showLockMessage('unlock-error', unlockRefusalKey(refusal));
}

// The stored question in the page's language when it is one of the form's own.
function securityQuestionText(question) {
  const known = SECURITY_QUESTIONS.find((candidate) => candidate.value && candidate.value === question);
  return known ? t(known.label) : escapeHTML(question);
}

function resetForm(question) {
  return (
    '<form id="reset-form" novalidate>' +
    `<div class="form-group"><label>${t('settings.securityQuestion')}</label>` +
    `<p class="lock-question" id="reset-question">${securityQuestionText(question)}</p></div>` +
    `<div class="form-group"><label for="reset-answer">${t('settings.securityAnswer')}</label>` +
    `<input type="text" id="reset-answer" placeholder="${t('settings.securityAnswerPlaceholder')}" autocomplete="off"></div>` +
    passwordInputGroup('reset-password', 'lock.newPassword', 'new-password') +
    passwordInputGroup('reset-confirm', 'settings.passwordConfirm', 'new-password') +
    `<p class="form-hint" style="margin:-8px 0 12px">${t('settings.passwordHint')}</p>` +
    lockMessageLine('reset-error') +
    lockSubmitButton('reset-submit', 'lock.reset', 'lock.resetting') +
    '</form>'
  );
}

async function renderResetPassword(container) {
  const ticket = viewTicket;
  let question = '';
  try {
    question = await invokeCommand('cmd_get_security_question');
  } catch {
    // No question file: nothing to answer.
  }
  const back = `<button type="button" class="link-btn" id="back-to-unlock-btn">${t('lock.backToUnlock')}</button>`;
  const markup =
    typeof question === 'string' && question !== ''
      ? lockCard('locked', 'lock.resetTitle', 'lock.resetText', resetForm(question) + back)
      : lockCard('locked', 'lock.resetTitle', 'lock.noQuestion', back);
  if (!writeView(container, ticket, markup)) return;
  container.querySelector('#back-to-unlock-btn').addEventListener('click', () => showView('unlock'));
  paintLockScreen(container);
  const form = container.querySelector('#reset-form');
  if (!form) return;
  keepDigitsIn(container, ['#reset-password', '#reset-confirm']);
  form.addEventListener('submit', (event) => {
    event.preventDefault();
    resetPassword();
  });
  container.querySelector('#reset-answer').focus();
}

// The set-up stored the answer trimmed, so the answer is sent trimmed too.
async function resetPassword() {
  if (lockCallPending) return;
  const answer = document.getElementById('reset-answer').value.trim();
  const password = cleanPassword(document.getElementById('reset-password').value);
  const confirmation = cleanPassword(document.getElementById('reset-confirm').value);
  if (!answer) return showLockMessage('reset-error', 'lock.answerRequired');
  if (!isValidYYYYMMDD(password)) return showLockMessage('reset-error', 'settings.invalidDateFormat');
  if (password !== confirmation) return showLockMessage('reset-error', 'settings.passwordMismatch');
  showLockMessage('reset-error', '');
  const refusal = await lockCall('cmd_forgot_password_reset', { securityAnswer: answer, newPassword: password });
  if (refusal !== null) {
    return showLockMessage('reset-error', resetRefusalKey(refusal));
  }
  lockScreen = null;
  showToast(t('lock.resetSuccess'), 'success');
  showView('dashboard');
}

// A first run keeps no books until a password is set, which the settings view does.
async function renderFirstRun(container) {
  const action = `<button type="button" class="btn btn-primary lock-action" id="first-run-btn">${t('lock.firstRunAction')}</button>`;
  if (!writeView(container, viewTicket, lockCard('first-run', 'lock.firstRunTitle', 'lock.firstRunText', action))) return;
  container.querySelector('#first-run-btn').addEventListener('click', () => {
    showView('settings');
    document.getElementById('enc-password')?.focus();
  });
}

// ---- Account-creation functions ----------------------------------------------------

const COUNTRY_DISPLAY = {
  CN: '🇨🇳 中国大陆',
  HK: '🇭🇰 香港特区',
  MO: '🇲🇴 澳门特区',
  TW: '🇹🇼 台湾',
  US: '🇺🇸 美国',
  CA: '🇨🇦 加拿大',
  GB: '🇬🇧 英国',
  AU: '🇦🇺 澳大利亚',
  SG: '🇸🇬 新加坡',
  JP: '🇯🇵 日本',
  KR: '🇰🇷 韩国',
  NZ: '🇳🇿 新西兰',
  IE: '🇮🇪 爱尔兰',
};

// Without the shell there are no institutions to ask about.
const FALLBACK_COUNTRIES = ['CN', 'US', 'CA', 'GB', 'AU', 'HK', 'SG', 'JP'];

const SUBTYPE_LISTS = {
  '10-01': [
    { value: 'checking', zh: '活期账户', en: 'Checking' },
    { value: 'savings', zh: '储蓄账户', en: 'Savings' },
    { value: 'time_deposit', zh: '定期存款', en: 'Time Deposit' },
    { value: 'cd', zh: '大额存单', en: 'CD' },
    { value: 'wealth_mgmt', zh: '理财产品', en: 'Wealth Management' },
    { value: 'other_bank', zh: '其他', en: 'Other' },
  ],
  '10-02': [
    { value: 'stock', zh: '股票账户', en: 'Stock' },
    { value: 'mutual_fund', zh: '基金账户', en: 'Mutual Fund' },
    { value: 'bond', zh: '债券账户', en: 'Bond' },
    { value: 'option_futures', zh: '期权/期货', en: 'Options/Futures' },
    { value: 'other_security', zh: '其他证券', en: 'Other' },
  ],
  '10-03': [
    { value: 'life_insurance', zh: '寿险', en: 'Life Insurance' },
    { value: 'annuity', zh: '年金', en: 'Annuity' },
    { value: 'unit_linked', zh: '投资连结险', en: 'Unit-Linked' },
    { value: 'other_insurance', zh: '其他保险', en: 'Other' },
  ],
};

// Every liability category shares the loan list.
const LOAN_SUBTYPES = [
  { value: 'mortgage', zh: '住房按揭贷款', en: 'Mortgage' },
  { value: 'auto_loan', zh: '汽车贷款', en: 'Auto Loan' },
  { value: 'student_loan', zh: '助学贷款', en: 'Student Loan' },
  { value: 'business_loan', zh: '创业贷款', en: 'Business Loan' },
  { value: 'credit_card', zh: '信用卡', en: 'Credit Card' },
  { value: 'other_loan', zh: '其他贷款', en: 'Other' },
];

// Within a list the first five take 01 to 05 by position and the closing "other" 99.
const SUBTYPE_CODES = {
  checking: '01',
  savings: '02',
  time_deposit: '03',
  cd: '04',
  wealth_mgmt: '05',
  other_bank: '99',
  stock: '01',
  mutual_fund: '02',
  bond: '03',
  option_futures: '04',
  other_security: '99',
  life_insurance: '01',
  annuity: '02',
  unit_linked: '03',
  other_insurance: '99',
  mortgage: '01',
  auto_loan: '02',
  student_loan: '03',
  business_loan: '04',
  credit_card: '05',
  other_loan: '99',
};

// Top-level accounts with their children indented below them; deeper accounts get no option.
async function getAccountOptions(selectedId = null) {
  const accounts = await invokeCommand('cmd_get_accounts');
  const option = (account, label) =>
    `<option value="${escapeHTML(String(account.id))}"${account.id === selectedId ? ' selected' : ''}>${label}</option>`;
  return accounts
    .filter(isTopLevelAccount)
    .map((parent) => {
      const children = accounts.filter((account) => account.parent_id === parent.id);
      const summary = children.length ? ` (${t('common.summary')})` : '';
      return (
        option(parent, `${escapeHTML(parent.code)} - ${escapeHTML(parent.name)}${summary}`) +
        children.map((child) => option(child, `&nbsp;&nbsp;${escapeHTML(child.code)} - ${escapeHTML(child.name)}`)).join('')
      );
    })
    .join('');
}

// These three ask the shell directly, never the sample backend.
async function loadCountries() {
  if (typeof window.hostBridge === 'undefined') return [...FALLBACK_COUNTRIES];
  return await window.hostBridge.invoke('cmd_get_countries', {});
}

async function loadInstitutions(country, category) {
  if (typeof window.hostBridge === 'undefined') return [];
  const args = {};
  if (country !== undefined) args.country = country;
  if (category !== undefined) args.category = category;
  return await window.hostBridge.invoke('cmd_get_institutions', args);
}

async function addCustomInstitution(country, name, shortName, category) {
  if (typeof window.hostBridge === 'undefined') return null;
  return await window.hostBridge.invoke('cmd_add_institution', { country, name, shortName, category });
}

function getAccountSubtypes(categoryCode) {
  let list = [];
  if (typeof categoryCode === 'string' && categoryCode.startsWith('20-')) list = LOAN_SUBTYPES;
  else if (typeof categoryCode === 'string' && Object.hasOwn(SUBTYPE_LISTS, categoryCode)) list = SUBTYPE_LISTS[categoryCode];
  return list.map((subtype) => ({ ...subtype }));
}

function generateAccountCode(category, country, institution, subtype) {
  const short = institution && institution.short_name ? institution.short_name : 'CUST';
  const code = Object.hasOwn(SUBTYPE_CODES, subtype) ? SUBTYPE_CODES[subtype] : '99';
  return `${category}-${country}-${short}-${code}`;
}

// ---- Sample backend of a plain browser ---------------------------------------------

let mockId = 100;

const mockAccounts = [
  { id: 1, code: '1000', name: 'Cash', type: 'asset', parent_id: null, balance: 50000 },
  { id: 2, code: '1100', name: 'Bank Deposit', type: 'asset', parent_id: null, balance: 200000 },
  { id: 3, code: '1200', name: 'Accounts Receivable', type: 'asset', parent_id: null, balance: 30000 },
  { id: 4, code: '2000', name: 'Accounts Payable', type: 'liability', parent_id: null, balance: 20000 },
  { id: 5, code: '2100', name: 'Credit Card', type: 'liability', parent_id: null, balance: 8000 },
  { id: 6, code: '3000', name: 'Net Worth', type: 'equity', parent_id: null, balance: 252000 },
  { id: 7, code: '3100', name: 'Opening Balance', type: 'equity', parent_id: null, balance: 230000 },
  { id: 8, code: '4000', name: 'Salary', type: 'income', parent_id: null, balance: 35000 },
  { id: 9, code: '4100', name: 'Investment Income', type: 'income', parent_id: null, balance: 5000 },
  { id: 10, code: '5000', name: 'Dining', type: 'expense', parent_id: null, balance: 3500 },
  { id: 11, code: '5001', name: 'Travel', type: 'expense', parent_id: null, balance: 2000 },
  { id: 12, code: '5100', name: 'Children Expenses', type: 'expense', parent_id: null, balance: 5800 },
  { id: 13, code: '5101', name: 'Children Meals', type: 'expense', parent_id: 12, balance: 1500 },
  { id: 14, code: '5102', name: 'Children Tuition', type: 'expense', parent_id: 12, balance: 2000 },
  { id: 15, code: '5103', name: 'Children Training', type: 'expense', parent_id: 12, balance: 1800 },
  { id: 16, code: '5104', name: 'Children Exam Fees', type: 'expense', parent_id: 12, balance: 200 },
  { id: 17, code: '5117', name: 'Children Other', type: 'expense', parent_id: 12, balance: 300 },
  { id: 18, code: '5200', name: 'Parent Expenses', type: 'expense', parent_id: null, balance: 4200 },
  { id: 19, code: '5201', name: 'Parent Support', type: 'expense', parent_id: 18, balance: 3000 },
  { id: 20, code: '5202', name: 'Parent Medical', type: 'expense', parent_id: 18, balance: 800 },
  { id: 21, code: '5203', name: 'Parent Funeral', type: 'expense', parent_id: 18, balance: 0 },
  { id: 22, code: '5204', name: 'Parent Other', type: 'expense', parent_id: 18, balance: 400 },
  { id: 23, code: '5301', name: 'Finance Charges', type: 'expense', parent_id: null, balance: 200 },
  { id: 24, code: '5999', name: 'Miscellaneous', type: 'expense', parent_id: null, balance: 600 },
];

const mockAccountInfos = mockAccounts.map(({ id, code, name, type, parent_id, balance }) => ({
  id,
  code,
  name,
  type,
  parent_id,
  balance,
}));

function mockEntry(id, accountId, accountName, debit, credit) {
  return { id, account_id: accountId, account_name: accountName, debit_amount: debit, credit_amount: credit, memo: null };
}

const mockTransactions = [
  {
    id: 1,
    date: '2026-05-01',
    memo: 'Salary Income',
    is_voided: false,
    entries: [mockEntry(1, 2, 'Bank Deposit', 35000, 0), mockEntry(2, 8, 'Salary', 0, 35000)],
  },
  {
    id: 2,
    date: '2026-05-03',
    memo: 'Dining',
    is_voided: false,
    entries: [mockEntry(3, 10, 'Dining', 500, 0), mockEntry(4, 1, 'Cash', 0, 500)],
  },
  {
    id: 3,
    date: '2026-05-05',
    memo: 'Rent Payment',
    is_voided: false,
    entries: [mockEntry(5, 12, 'Children Expenses', 5000, 0), mockEntry(6, 2, 'Bank Deposit', 0, 5000)],
  },
];

// Fixed figures, not sums of the samples.
const MOCK_DASHBOARD = {
  total_assets: 280000,
  total_liabilities: 28000,
  net_worth: 252000,
  income_this_month: 40000,
  expense_this_month: 18400,
};
const MOCK_NET_INCOME = 21600;

function mockBalancesOfType(type) {
  return mockAccounts
    .filter((account) => account.type === type)
    .map(({ id, code, name, balance }) => ({
      account: { id, code, name, type, parent_id: null, is_active: true, created_at: '' },
      balance,
    }));
}

function mockPostTransaction(args) {
  mockId += 1;
  const entries = (args.entries || []).map((line, i) => {
    const account = mockAccounts.find((candidate) => candidate.id === line.account_id);
    return {
      id: mockId * 10 + i,
      account_id: line.account_id,
      account_name: account ? account.name : 'Unknown',
      debit_amount: line.debit_amount,
      credit_amount: line.credit_amount,
      memo: line.memo ? line.memo : null,
    };
  });
  const transaction = { id: mockId, date: args.date, memo: args.memo, is_voided: false, entries };
  mockTransactions.unshift(transaction);
  return transaction;
}

function mockTrialBalance() {
  return mockAccounts.map((account) => {
    const debitNormal = account.type === 'asset' || account.type === 'expense';
    return {
      account_code: account.code,
      account_name: account.name,
      account_type: account.type,
      debit_balance: debitNormal ? account.balance : 0,
      credit_balance: debitNormal ? 0 : account.balance,
    };
  });
}

function mockAnswer(cmd, args) {
  switch (cmd) {
    case 'cmd_get_dashboard':
      return {
        ...MOCK_DASHBOARD,
        recent_transactions: mockTransactions.slice(0, 5),
        account_count: mockAccounts.length,
      };
    case 'cmd_get_accounts':
      return mockAccountInfos;
    case 'cmd_get_transactions':
      return mockTransactions;
    case 'cmd_post_transaction':
      return mockPostTransaction(args);
    case 'cmd_get_income_summary':
      return {
        from: args.from,
        to: args.to,
        income_accounts: mockBalancesOfType('income'),
        expense_accounts: mockBalancesOfType('expense'),
        net_income: MOCK_NET_INCOME,
      };
    case 'cmd_get_balance_sheet':
      return {
        as_of: args.asOf || todayStr(),
        asset_accounts: mockBalancesOfType('asset'),
        liability_accounts: mockBalancesOfType('liability'),
        equity_accounts: mockBalancesOfType('equity'),
      };
    case 'cmd_get_trial_balance':
      return mockTrialBalance();
    default:
      return { error: 'Unknown: ' + cmd };
  }
}

// Answers after a short delay, as a real call would; it never rejects.
async function simulateBackend(cmd, args) {
  await new Promise((resolve) => setTimeout(resolve, 100));
  return mockAnswer(cmd, args || {});
}

// ---- Start-up --------------------------------------------------------------------

async function startPage() {
  views = {
    dashboard: renderDashboard,
    accounts: renderAccounts,
    transactions: renderTransactions,
    'new-transaction': renderNewTransaction,
    reports: renderReports,
    settings: renderSettings,
    unlock: renderUnlock,
    'reset-password': renderResetPassword,
    'first-run': renderFirstRun,
  };
  THEME.init();
  await I18N.init();
  lockScreen = await readLockScreen();
  document.querySelectorAll('[data-i18n]').forEach((element) => {
    element.textContent = t(element.getAttribute('data-i18n'));
  });
  document.querySelectorAll('.nav-item').forEach((item, i) => {
    item.addEventListener('click', () => showView(NAV_VIEWS[i]));
    // The items take the focus, so the keys that press a button open their view too.
    item.addEventListener('keydown', (event) => {
      if (event.key !== 'Enter' && event.key !== ' ') return;
      event.preventDefault();
      showView(NAV_VIEWS[i]);
    });
  });
  showView('dashboard');
}

document.addEventListener('DOMContentLoaded', startPage);

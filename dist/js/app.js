// The page's core: run mode and command bridge, shared helpers, router, the accounts
// view, the sample backend of a plain browser, and the start-up sequence.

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

// Each showView starts a new render; a render that finds the ticket moved on was
// overtaken by a later view and must leave the container alone.
let viewTicket = 0;

function writeView(container, ticket, markup) {
  if (ticket !== viewTicket) return false;
  container.innerHTML = markup;
  return true;
}

function showView(view) {
  currentView = view;
  viewTicket += 1;
  const position = NAV_VIEWS.indexOf(view);
  document.querySelectorAll('.nav-item').forEach((item, i) => {
    item.classList.toggle('active', i === position);
  });
  const container = document.getElementById('view-container');
  if (Object.hasOwn(views, view)) {
    container.innerHTML = renderSkeleton(view);
    views[view](container);
  } else {
    container.innerHTML = `<div class="empty-state"><p>${t('common.loadError')}</p></div>`;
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

// A two-level tree: accounts deeper down, or whose parent is not listed, are not shown.
function accountTreeRows(accounts) {
  const topLevel = accounts.filter((account) => account.parent_id === null || account.parent_id === undefined);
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
  // Only views whose render functions exist are listed; any other name shows the
  // load-error block.
  views = { dashboard: renderDashboard, accounts: renderAccounts };
  THEME.init();
  await I18N.init();
  document.querySelectorAll('[data-i18n]').forEach((element) => {
    element.textContent = t(element.getAttribute('data-i18n'));
  });
  document.querySelectorAll('.nav-item').forEach((item, i) => {
    item.addEventListener('click', () => showView(NAV_VIEWS[i]));
  });
  showView('dashboard');
}

document.addEventListener('DOMContentLoaded', startPage);

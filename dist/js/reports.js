// The reports view: this month's income statement, the balance sheet as of today, the
// undated trial balance, a bar chart of income against expenses and three figure cards.
// The page totals the listed amounts itself.

// In CSS pixels.
const CHART_BAR_HEIGHT = 28;
const CHART_GAP = 16;
const CHART_LABEL_WIDTH = 100;
const CHART_BAR_START = CHART_LABEL_WIDTH + 12;
const CHART_RIGHT_RESERVE = 100;

const MUTED_CELL = 'text-align:center;color:var(--text-muted)';
const TOTAL_LINE = 'display:flex;justify-content:space-between;margin:12px 0;padding-top:12px;border-top:2px solid var(--border);font-weight:700;font-size:16px';

function sumBalances(list) {
  return list.reduce((sum, item) => sum + (item.balance ?? 0), 0);
}

function signClass(value) {
  return value >= 0 ? 'positive' : 'negative';
}

function failureCard() {
  return `<div class="card"><div class="card-body"><div class="empty-state"><p>${t('common.loadError')}</p></div></div></div>`;
}

function mutedRow(columns, key) {
  return `<tr><td colspan="${columns}" style="${MUTED_CELL}">${t(key)}</td></tr>`;
}

function amountTableHead() {
  return (
    `<thead><tr><th>${t('reports.code')}</th><th>${t('reports.name')}</th>` +
    `<th class="align-right">${t('reports.amount')}</th></tr></thead>`
  );
}

function totalLine(label, amount) {
  return `<div style="${TOTAL_LINE}"><span>${label}</span><span class="${signClass(amount)}">${formatCurrency(amount)}</span></div>`;
}

// ---- Income statement ------------------------------------------------------------

// The colour follows the side, not the sign.
function incomeStatementTable(list, amountClass, emptyKey) {
  const rows = list.length
    ? list
        .map(
          (item) =>
            `<tr><td>${escapeHTML(item.account.code)}</td><td>${escapeHTML(item.account.name)}</td>` +
            `<td class="amount ${amountClass}">${formatCurrency(item.balance)}</td></tr>`,
        )
        .join('')
    : mutedRow(3, emptyKey);
  return `<table class="data-table" style="margin-bottom:20px">${amountTableHead()}<tbody>${rows}</tbody></table>`;
}

function incomeStatementBlock(summary, incomeList, expenseList) {
  return (
    `<div class="card report-section"><div class="card-header"><h3>${t('reports.incomeStatement')}</h3></div><div class="card-body">` +
    `<h4 style="color:var(--positive);margin-bottom:8px">${t('reports.income')}</h4>` +
    incomeStatementTable(incomeList, 'positive', 'reports.noIncome') +
    `<h4 style="color:var(--negative);margin-bottom:8px">${t('reports.expense')}</h4>` +
    incomeStatementTable(expenseList, 'negative', 'reports.noExpense') +
    totalLine(t('reports.netIncome'), summary.net_income) +
    '</div></div>'
  );
}

// ---- Balance sheet ---------------------------------------------------------------

function renderAccountGroup(label, accounts, total) {
  if (accounts.length === 0) return mutedRow(3, 'reports.noData');
  const rows = accounts.map((item) => {
    const balance = item.balance ?? 0;
    return (
      `<tr><td>${escapeHTML(item.account?.code)}</td><td>${escapeHTML(item.account?.name)}</td>` +
      `<td class="amount ${signClass(balance)}">${formatCurrency(balance)}</td></tr>`
    );
  });
  return (
    rows.join('') +
    '<tr style="font-weight:700;border-top:2px solid var(--border)">' +
    `<td colspan="2" style="text-align:right">${label} ${t('reports.totals')}</td>` +
    `<td class="amount ${signClass(total)}">${formatCurrency(total)}</td></tr>`
  );
}

const BALANCE_SHEET_GROUPS = [
  { label: 'reports.assets', colour: '--positive', field: 'asset_accounts' },
  { label: 'reports.liabilities', colour: '--negative', field: 'liability_accounts' },
  { label: 'reports.equity', colour: '--accent', field: 'equity_accounts' },
];

async function balanceSheetBlock(asOf) {
  try {
    const sheet = await invokeCommand('cmd_get_balance_sheet', { asOf });
    const totals = {};
    const groups = BALANCE_SHEET_GROUPS.map((group) => {
      const accounts = sheet[group.field] || [];
      const total = sumBalances(accounts);
      totals[group.field] = total;
      const heading = t(group.label);
      return (
        `<h4 style="color:var(${group.colour});margin-bottom:8px">${heading}</h4>` +
        `<table class="data-table" style="margin-bottom:20px">${amountTableHead()}` +
        `<tbody>${renderAccountGroup(heading, accounts, total)}</tbody></table>`
      );
    });
    // Equity does not enter the net worth.
    const netWorth = totals.asset_accounts - totals.liability_accounts;
    const netWorthLabel = `${t('reports.netWorth')} (${t('reports.assets')} - ${t('reports.liabilities')})`;
    return (
      '<div class="card report-section"><div class="card-header">' +
      `<h3>${t('reports.balanceSheet')}</h3>` +
      `<span style="color:var(--text-muted);font-size:13px">${t('reports.subtitle', '', asOf)}</span></div>` +
      `<div class="card-body">${groups.join('')}${totalLine(netWorthLabel, netWorth)}</div></div>`
    );
  } catch {
    return failureCard();
  }
}

// ---- Trial balance ---------------------------------------------------------------

// Every amount that the column's total holds shows in its cell, one against the side
// (an overdrawn account) with its sign; only zero shows "-".
function trialBalanceCell(amount, colour) {
  if (amount > 0) return `<td class="amount ${colour}">${formatCurrency(amount)}</td>`;
  if (amount < 0) return `<td class="amount negative">${formatCurrency(amount)}</td>`;
  return '<td class="amount">-</td>';
}

function renderTbRows(rows, totals) {
  if (!rows || rows.length === 0) return mutedRow(5, 'reports.noData');
  return rows
    .map((row) => {
      const debit = row.debit_balance ?? 0;
      const credit = row.credit_balance ?? 0;
      totals.debit += debit;
      totals.credit += credit;
      return (
        `<tr><td>${escapeHTML(row.account_code)}</td><td>${escapeHTML(row.account_name)}</td>` +
        `<td><span class="badge">${escapeHTML(row.account_type)}</span></td>` +
        trialBalanceCell(debit, 'positive') +
        trialBalanceCell(credit, 'negative') +
        '</tr>'
      );
    })
    .join('');
}

async function trialBalanceBlock() {
  try {
    const rows = await invokeCommand('cmd_get_trial_balance');
    const totals = { debit: 0, credit: 0 };
    const body = renderTbRows(rows, totals);
    return (
      `<div class="card report-section"><div class="card-header"><h3>${t('reports.trialBalance')}</h3></div>` +
      '<div class="card-body"><table class="data-table"><thead><tr>' +
      `<th>${t('reports.code')}</th><th>${t('reports.name')}</th><th>${t('accounts.type')}</th>` +
      `<th class="align-right">${t('reports.debitBalance')}</th><th class="align-right">${t('reports.creditBalance')}</th>` +
      `</tr></thead><tbody>${body}</tbody>` +
      '<tfoot><tr style="font-weight:700;border-top:2px solid var(--border)">' +
      `<td colspan="3" style="text-align:right">${t('reports.totals')}</td>` +
      `<td class="amount positive">${formatCurrency(totals.debit)}</td>` +
      `<td class="amount negative">${formatCurrency(totals.credit)}</td></tr></tfoot></table></div></div>`
    );
  } catch {
    return failureCard();
  }
}

// ---- The view --------------------------------------------------------------------

function reportFigureCards(incomeTotal, expenseTotal, netIncome) {
  const net = signClass(netIncome);
  return (
    '<div class="stats-grid">' +
    `<div class="stat-card success"><div class="stat-label">${t('reports.totalIncome')}</div>` +
    `${statValueMarkup('positive', formatCurrency(incomeTotal))}</div>` +
    `<div class="stat-card warning"><div class="stat-label">${t('reports.totalExpense')}</div>` +
    `${statValueMarkup('negative', formatCurrency(expenseTotal))}</div>` +
    `<div class="stat-card ${net === 'positive' ? 'primary' : 'warning'}"><div class="stat-label">${t('reports.netIncome')}</div>` +
    `${statValueMarkup(net, formatCurrency(netIncome))}</div></div>`
  );
}

function reportsFailureMarkup() {
  return `<div class="page-header"><h2>${t('reports.title')}</h2></div>${failureCard()}`;
}

// The three calls go one after the other; the balance sheet and the trial balance fail
// on their own, anything else fails the whole view.
async function renderReports(container) {
  const ticket = viewTicket;
  try {
    const from = currentMonthStart();
    const to = todayStr();
    const summary = await invokeCommand('cmd_get_income_summary', { from, to });
    const incomeList = summary.income_accounts || [];
    const expenseList = summary.expense_accounts || [];
    const incomeTotal = sumBalances(incomeList);
    const expenseTotal = sumBalances(expenseList);
    const balanceSheet = await balanceSheetBlock(to);
    const trialBalance = await trialBalanceBlock();
    const markup =
      `<div class="page-header"><h2>${t('reports.title')}</h2><p>${t('reports.subtitle', from, to)}</p></div>` +
      incomeStatementBlock(summary, incomeList, expenseList) +
      balanceSheet +
      trialBalance +
      `<div class="card report-section"><div class="card-header"><h3>${t('reports.incomeVsExpense')}</h3></div>` +
      '<div class="card-body"><canvas id="report-chart" style="display:block;width:100%;height:120px"></canvas></div></div>' +
      reportFigureCards(incomeTotal, expenseTotal, summary.net_income);
    if (!writeView(container, ticket, markup)) return;
    drawReportChart(incomeTotal, expenseTotal);
  } catch {
    writeView(container, ticket, reportsFailureMarkup());
  }
}

// ---- Chart -----------------------------------------------------------------------

function rootColour(name, fallback) {
  return getComputedStyle(document.documentElement).getPropertyValue(name).trim() || fallback;
}

// Drawn in CSS pixels on a canvas sized for the device's pixel ratio, so it stays sharp.
function drawReportChart(incomeVal, expenseVal) {
  const canvas = document.getElementById('report-chart');
  if (!canvas) return;
  const ratio = window.devicePixelRatio || 1;
  const w = canvas.clientWidth;
  const h = canvas.clientHeight;
  canvas.width = w * ratio;
  canvas.height = h * ratio;
  const ctx = canvas.getContext('2d');
  ctx.scale(ratio, ratio);
  ctx.clearRect(0, 0, w, h);

  const scale = Math.max(incomeVal, expenseVal, 1);
  const barLength = (value) => (value / scale) * (w - CHART_BAR_START - CHART_RIGHT_RESERVE);
  const incomeY = CHART_GAP;
  const expenseY = CHART_GAP + CHART_BAR_HEIGHT + CHART_GAP;
  const middle = CHART_BAR_HEIGHT / 2;

  const incomeBar = [CHART_BAR_START, incomeY, Math.max(barLength(incomeVal), 2), CHART_BAR_HEIGHT];
  const expenseBar = [CHART_BAR_START, expenseY, Math.max(barLength(expenseVal), 2), CHART_BAR_HEIGHT];
  ctx.fillStyle = rootColour('--positive', '#22c55e');
  ctx.fillRect(...incomeBar);
  ctx.fillStyle = rootColour('--negative', '#ef4444');
  ctx.fillRect(...expenseBar);

  // The page's own text colour: the card behind the chart is dark in every theme.
  const text = rootColour('--text', '#1e293b');
  ctx.fillStyle = text;
  ctx.font = '13px -apple-system, BlinkMacSystemFont, Segoe UI, sans-serif';
  ctx.textBaseline = 'middle';
  ctx.fillText(t('reports.chartIncome'), 0, incomeY + middle);
  ctx.fillText(t('reports.chartExpense'), 0, expenseY + middle);

  // An amount ends just past its bar's end. Where it lies on the bar it takes the page's
  // dark background colour, beside the bar the text colour: it is drawn twice, clipped
  // once to the bar and once to all but the bar.
  const barText = rootColour('--bg', '#0f172a');
  const drawAmount = (value, bar) => {
    for (const [colour, beside] of [
      [barText, false],
      [text, true],
    ]) {
      ctx.save();
      ctx.beginPath();
      if (beside) ctx.rect(0, 0, w, h);
      ctx.rect(...bar);
      ctx.clip(beside ? 'evenodd' : 'nonzero');
      ctx.fillStyle = colour;
      ctx.fillText(formatCurrency(value), CHART_BAR_START + barLength(value) + 4, bar[1] + middle);
      ctx.restore();
    }
  };
  ctx.textAlign = 'right';
  drawAmount(incomeVal, incomeBar);
  drawAmount(expenseVal, expenseBar);
  ctx.textAlign = 'start';
}

// The dashboard: six figures of the books and the latest transactions.

const DASHBOARD_CARDS = [
  { card: 'primary', label: 'dashboard.totalAssets', value: 'neutral', field: 'total_assets', money: true },
  { card: 'warning', label: 'dashboard.totalLiabilities', value: 'negative', field: 'total_liabilities', money: true },
  { card: 'success', label: 'dashboard.netWorth', value: 'positive', field: 'net_worth', money: true },
  { card: 'info', label: 'dashboard.accountCount', value: 'neutral', field: 'account_count', money: false },
  { card: 'success', label: 'dashboard.incomeThisMonth', value: 'positive', field: 'income_this_month', money: true },
  { card: 'warning', label: 'dashboard.expenseThisMonth', value: 'negative', field: 'expense_this_month', money: true },
];

function dashboardStatCards(data) {
  return DASHBOARD_CARDS.map((figure) => {
    const shown = figure.money ? formatCurrency(data[figure.field]) : escapeHTML(String(data[figure.field]));
    return (
      `<div class="stat-card ${figure.card}"><div class="stat-label">${t(figure.label)}</div>` +
      `${statValueMarkup(figure.value, shown)}</div>`
    );
  }).join('');
}

// Here the side's label comes before the amount.
function dashboardEntryText(entry) {
  const account = entry.account_name ? escapeHTML(entry.account_name) : '#' + escapeHTML(String(entry.account_id));
  const side =
    entry.debit_amount > 0
      ? `${t('transactions.debit')} ${formatCurrency(entry.debit_amount)}`
      : `${t('transactions.credit')} ${formatCurrency(entry.credit_amount)}`;
  return `${account}: ${side}`;
}

function dashboardTransactionCard(txn) {
  const memo = txn.memo ? escapeHTML(txn.memo) : '-';
  const entries = (txn.entries || []).map(dashboardEntryText).join(' | ');
  return (
    `<div class="txn-card${txn.is_voided ? ' voided' : ''}"><div class="txn-info">` +
    `<div class="txn-date">${escapeHTML(formatDate(txn.date))}</div>` +
    `<div class="txn-memo">${memo}</div>` +
    `<div class="txn-entries">${entries}</div></div></div>`
  );
}

function dashboardMarkup(data) {
  const recent = data.recent_transactions;
  const body = recent.length
    ? recent.map(dashboardTransactionCard).join('')
    : `<div class="empty-state"><p>${t('dashboard.noTransactions')}</p></div>`;
  return (
    `<div class="page-header"><h2>${t('dashboard.title')}</h2><p>${t('dashboard.subtitle')}</p></div>` +
    `<div class="stats-grid">${dashboardStatCards(data)}</div>` +
    `<div class="card"><div class="card-header"><h3>${t('dashboard.recentTransactions')}</h3>` +
    `<button type="button" class="btn btn-primary btn-sm">${t('common.viewAll')} →</button></div>` +
    `<div class="card-body">${body}</div></div>`
  );
}

async function renderDashboard(container) {
  const ticket = viewTicket;
  let markup;
  try {
    markup = dashboardMarkup(await invokeCommand('cmd_get_dashboard'));
  } catch {
    markup =
      `<div class="page-header"><h2>${t('dashboard.title')}</h2></div>` +
      `<div class="card"><div class="card-body"><div class="empty-state"><p>${t('common.loadError')}</p></div></div></div>`;
  }
  if (!writeView(container, ticket, markup)) return;
  const viewAll = container.querySelector('.card-header .btn');
  if (viewAll) viewAll.addEventListener('click', () => showView('transactions'));
}

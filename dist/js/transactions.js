// The transaction list with its void buttons, and the new-transaction form with its
// inline checks, live balance line and saving. The command layer does the real checks;
// these only spare the user a refused call.

// The engine's tolerance for balanced totals.
const AMOUNT_TOLERANCE = 0.001;
// The balance line turns green a little sooner than the checks accept the totals.
const BALANCE_LINE_TOLERANCE = 0.01;
// The engine's largest debit or credit of one line.
const MAX_LINE_AMOUNT = 999999999999.99;

// ---- Transaction list ------------------------------------------------------------

// Here the amount comes before the side's label (the dashboard puts it after).
function transactionEntryLine(entry) {
  const account = entry.account_name ? escapeHTML(entry.account_name) : '#' + escapeHTML(String(entry.account_id));
  const side =
    entry.debit_amount > 0
      ? `<span class="positive">${formatCurrency(entry.debit_amount)} ${t('transactions.debit')}</span>`
      : `<span class="negative">${formatCurrency(entry.credit_amount)} ${t('transactions.credit')}</span>`;
  return `<div>${account}: ${side}</div>`;
}

function transactionRow(txn) {
  const memo = txn.memo ? escapeHTML(txn.memo) : '-';
  const status = txn.is_voided
    ? `<span class="badge badge-expense">${t('transactions.voided')}</span>`
    : `<span class="badge badge-income">${t('transactions.normal')}</span>`;
  const action = txn.is_voided
    ? '-'
    : `<button type="button" class="btn btn-sm btn-danger" data-transaction-id="${escapeHTML(String(txn.id))}">${t('transactions.void')}</button>`;
  return (
    `<tr${txn.is_voided ? ' class="voided"' : ''}>` +
    `<td>${escapeHTML(formatDate(txn.date))}</td>` +
    `<td><strong>${memo}</strong></td>` +
    `<td style="font-size:12px">${(txn.entries || []).map(transactionEntryLine).join('')}</td>` +
    `<td>${status}</td><td>${action}</td></tr>`
  );
}

function transactionListMarkup(transactions) {
  const body = transactions.length
    ? '<table class="data-table"><thead><tr>' +
      `<th>${t('transactions.date')}</th><th>${t('transactions.memo')}</th><th>${t('transactions.details')}</th>` +
      `<th>${t('transactions.status')}</th><th>${t('transactions.actions')}</th></tr></thead>` +
      `<tbody>${transactions.map(transactionRow).join('')}</tbody></table>`
    : `<div class="empty-state"><p>${t('transactions.empty')}</p></div>`;
  return (
    '<div class="page-header" style="display:flex;justify-content:space-between;align-items:center">' +
    `<div><h2>${t('transactions.title')}</h2><p>${t('transactions.subtitle')}</p></div>` +
    `<button type="button" class="btn btn-primary" id="new-transaction-btn">+ ${t('transactions.new')}</button></div>` +
    `<div class="card"><div class="card-body">${body}</div></div>`
  );
}

async function renderTransactions(container) {
  const ticket = viewTicket;
  let markup;
  try {
    markup = transactionListMarkup(await invokeCommand('cmd_get_transactions'));
  } catch {
    markup = `<div class="empty-state"><p>${t('common.loadError')}</p></div>`;
  }
  if (!writeView(container, ticket, markup)) return;
  container.querySelector('#new-transaction-btn')?.addEventListener('click', () => showView('new-transaction'));
  container.querySelectorAll('[data-transaction-id]').forEach((button) => {
    button.addEventListener('click', () => voidTransaction(Number.parseInt(button.dataset.transactionId, 10)));
  });
}

async function voidTransaction(txId) {
  if (!window.confirm(t('transactions.voidConfirm'))) return;
  try {
    await invokeCommand('cmd_void_transaction', { transactionId: txId });
  } catch {
    showToast(t('transactions.voidFailed'), 'error');
    return;
  }
  showToast(t('transactions.voidSuccess'), 'success');
  showView('transactions');
}

// ---- New-transaction form --------------------------------------------------------

function accountOptionsMarkup(accounts) {
  return accounts
    .map(
      (account) =>
        `<option value="${escapeHTML(String(account.id))}">` +
        `${escapeHTML(account.code)} - ${escapeHTML(account.name)} (${escapeHTML(account.type)})</option>`,
    )
    .join('');
}

function entryRowMarkup(options) {
  return (
    '<div class="entry-row">' +
    `<select class="entry-account" aria-label="${t('transactions.entries')}">${options}</select>` +
    `<input type="number" class="entry-debit" step="0.01" min="0" placeholder="${t('transactions.debit')}">` +
    `<input type="number" class="entry-credit" step="0.01" min="0" placeholder="${t('transactions.credit')}">` +
    `<input type="text" class="entry-memo" placeholder="${t('transactions.entryMemo')}">` +
    `<button type="button" class="remove-btn" aria-label="${t('common.delete')}">×</button></div>`
  );
}

function balanceLineText(debit, credit) {
  return t('transactions.balanceIndicator', formatCurrency(debit), formatCurrency(credit), formatCurrency(debit - credit));
}

function newTransactionMarkup(accounts) {
  const options = accountOptionsMarkup(accounts);
  return (
    '<div class="page-header" style="display:flex;justify-content:space-between;align-items:center">' +
    `<div><h2>${t('transactions.newTitle')}</h2><p>${t('transactions.newSubtitle')}</p></div>` +
    `<button type="button" class="btn btn-secondary btn-sm" id="back-to-list-btn">← ${t('transactions.backToList')}</button></div>` +
    // A form, so that Return in a field saves as the button does.
    '<div class="card"><div class="card-body"><form id="transaction-form" novalidate>' +
    `<div class="form-group"><label for="tx-date">${t('transactions.date')}</label>` +
    `<input type="date" id="tx-date" value="${todayStr()}" aria-describedby="tx-date-error">` +
    '<div class="form-error" id="tx-date-error"></div></div>' +
    `<div class="form-group"><label for="tx-memo">${t('transactions.memo')}</label>` +
    `<input type="text" id="tx-memo" placeholder="${t('transactions.memoPlaceholder')}" aria-describedby="tx-memo-error">` +
    '<div class="form-error" id="tx-memo-error"></div></div>' +
    '<div class="form-group" id="entries-form-group">' +
    `<label>${t('transactions.entries')} (${t('transactions.entriesHint')})</label>` +
    `<div id="entries-container">${entryRowMarkup(options).repeat(2)}</div>` +
    `<button type="button" class="btn btn-secondary btn-sm" id="add-entry-btn" style="margin-top:8px">+ ${t('transactions.addRow')}</button>` +
    '<div class="form-error" id="entries-error"></div></div>' +
    '<div class="balance-indicator" id="balance-indicator" style="margin:12px 0;padding:10px 14px;border-radius:6px;font-weight:600;font-size:14px">' +
    `${balanceLineText(0, 0)}</div>` +
    '<div style="display:flex;gap:8px;margin-top:16px">' +
    `<button type="submit" class="btn btn-primary" id="save-transaction-btn">${t('transactions.saveTransaction')}</button>` +
    `<button type="button" class="btn btn-secondary" id="cancel-transaction-btn">${t('common.cancel')}</button></div>` +
    '</form></div></div>'
  );
}

async function renderNewTransaction(container) {
  const ticket = viewTicket;
  let markup;
  let loaded = false;
  try {
    markup = newTransactionMarkup(await invokeCommand('cmd_get_accounts'));
    loaded = true;
  } catch {
    markup = `<div class="empty-state"><p>${t('common.loadError')}</p></div>`;
  }
  if (!writeView(container, ticket, markup) || !loaded) return;
  container.querySelector('#back-to-list-btn').addEventListener('click', () => showView('transactions'));
  container.querySelector('#tx-date').addEventListener('input', validateTxDate);
  container.querySelector('#tx-memo').addEventListener('input', validateTxMemo);
  container.querySelectorAll('.entry-row').forEach(attachEntryRowListeners);
  container.querySelector('#add-entry-btn').addEventListener('click', addEntryRow);
  // A pending save disables the button, and with it the submission by Return.
  container.querySelector('#transaction-form').addEventListener('submit', (event) => {
    event.preventDefault();
    submitTransaction();
  });
  container.querySelector('#cancel-transaction-btn').addEventListener('click', () => showView('transactions'));
}

function attachEntryRowListeners(row) {
  row.querySelectorAll('.entry-debit, .entry-credit').forEach((field) => {
    field.addEventListener('input', () => {
      updateEntryBalance();
      validateEntryAmount(field);
    });
  });
  row.querySelector('.remove-btn').addEventListener('click', () => {
    row.remove();
    updateEntryBalance();
    validateEntriesOverall();
  });
}

// A new line copies the account choices of the first line, with the first one chosen;
// with no line left it keeps a lone "-" choice, which is never sent.
function addEntryRow() {
  const container = document.getElementById('entries-container');
  if (!container) return;
  container.insertAdjacentHTML('beforeend', entryRowMarkup('<option value="">-</option>'));
  const row = container.lastElementChild;
  const first = document.querySelector('.entry-account');
  const choices = row.querySelector('.entry-account');
  if (first !== choices) {
    choices.replaceChildren(...[...first.options].map((option) => new Option(option.text, option.value)));
  }
  attachEntryRowListeners(row);
}

// ---- Inline checks ---------------------------------------------------------------

function setFieldError(fieldId, errorId, message) {
  const field = document.getElementById(fieldId);
  const error = document.getElementById(errorId);
  if (!field || !error) return;
  const group = field.closest('.form-group');
  if (message) {
    group?.classList.add('error');
    field.setAttribute('aria-invalid', 'true');
    error.textContent = message;
  } else {
    group?.classList.remove('error');
    field.removeAttribute('aria-invalid');
    error.textContent = '';
  }
}

function validateTxDate() {
  const field = document.getElementById('tx-date');
  if (!field) return;
  let message = '';
  if (!field.value) message = t('validation.dateRequired');
  else if (field.value > todayStr()) message = t('validation.dateFuture');
  setFieldError('tx-date', 'tx-date-error', message);
}

function validateTxMemo() {
  const field = document.getElementById('tx-memo');
  if (!field) return;
  setFieldError('tx-memo', 'tx-memo-error', field.value.trim() ? '' : t('validation.memoRequired'));
}

// An empty field is not a number and is marked like a negative one; 0 is accepted.
function validateEntryAmount(input) {
  const value = Number.parseFloat(input.value);
  if (Number.isNaN(value) || value < 0) {
    input.setAttribute('aria-invalid', 'true');
    input.style.borderColor = 'var(--negative)';
  } else {
    input.removeAttribute('aria-invalid');
    input.style.borderColor = '';
  }
  validateEntriesOverall();
}

function amountOf(field) {
  const value = Number.parseFloat(field.value);
  return Number.isNaN(value) ? 0 : value;
}

// Totals over every line, negative amounts included, and the count of lines with an amount.
function entryTotals() {
  let debit = 0;
  let credit = 0;
  let withAmount = 0;
  document.querySelectorAll('.entry-row').forEach((row) => {
    const rowDebit = amountOf(row.querySelector('.entry-debit'));
    const rowCredit = amountOf(row.querySelector('.entry-credit'));
    if (rowDebit > 0 || rowCredit > 0) withAmount += 1;
    debit += rowDebit;
    credit += rowCredit;
  });
  return { debit, credit, withAmount };
}

function validateEntriesOverall() {
  const group = document.getElementById('entries-form-group');
  const error = document.getElementById('entries-error');
  if (!group || !error) return;
  const { debit, credit, withAmount } = entryTotals();
  let message = '';
  if (withAmount < 2) message = t('validation.amountRequired');
  else if (Math.abs(debit - credit) > AMOUNT_TOLERANCE) message = t('transactions.unbalanced');
  group.classList.toggle('error', message !== '');
  error.textContent = message;
}

function updateEntryBalance() {
  const line = document.getElementById('balance-indicator');
  if (!line) return;
  const { debit, credit } = entryTotals();
  const balanced = Math.abs(debit - credit) < BALANCE_LINE_TOLERANCE;
  line.style.background = balanced ? 'var(--positive-bg)' : 'var(--negative-bg)';
  line.style.color = balanced ? 'var(--positive)' : 'var(--negative)';
  line.textContent = balanceLineText(debit, credit);
  validateEntriesOverall();
}

// ---- Saving ----------------------------------------------------------------------

// The lines in page order, amounts as typed; a line without an account or amount is left out.
function collectEntryLines() {
  const lines = [];
  document.querySelectorAll('.entry-row').forEach((row) => {
    const accountId = Number.parseInt(row.querySelector('.entry-account').value, 10);
    const debit = amountOf(row.querySelector('.entry-debit'));
    const credit = amountOf(row.querySelector('.entry-credit'));
    if (Number.isNaN(accountId) || (debit === 0 && credit === 0)) return;
    const memo = row.querySelector('.entry-memo').value;
    lines.push({ account_id: accountId, debit_amount: debit, credit_amount: credit, memo: memo === '' ? null : memo });
  });
  return lines;
}

function refuseSave(key) {
  showToast(t(key), 'error');
}

async function submitTransaction() {
  const date = document.getElementById('tx-date').value;
  const memo = document.getElementById('tx-memo').value;
  if (!date) return refuseSave('transactions.invalidDate');
  if (!memo) return refuseSave('transactions.invalidMemo');
  const entries = collectEntryLines();
  if (entries.length < 2) return refuseSave('transactions.minEntries');
  const debit = entries.reduce((sum, line) => sum + line.debit_amount, 0);
  const credit = entries.reduce((sum, line) => sum + line.credit_amount, 0);
  if (Math.abs(debit - credit) > AMOUNT_TOLERANCE) return refuseSave('transactions.unbalanced');
  if (entries.some((line) => line.debit_amount > MAX_LINE_AMOUNT || line.credit_amount > MAX_LINE_AMOUNT)) {
    return refuseSave('transactions.amountTooLarge');
  }

  // A second press while the call is pending would post the transaction twice.
  const save = document.getElementById('save-transaction-btn');
  save.disabled = true;
  try {
    await invokeCommand('cmd_post_transaction', { date, memo, entries });
  } catch {
    save.disabled = false;
    return refuseSave('transactions.saveFailed');
  }
  showToast(t('toast.transactionSaved'), 'success');
  showView('transactions');
}

// The transaction list and the new-transaction form: on the sample backend for the
// form's own checks, and over the real command layer for posting and voiding.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { loadDashboard, localDate, PASSWORD, postTransaction, recordCalls, screenshot, startServer, toastTexts, useServerAndBrowser, waitForView, withPage } from './support.mjs';

const env = useServerAndBrowser();

const FIXED_NOW = new Date('2026-03-15T10:00:00');

async function openForm(page) {
  await loadDashboard(page, env.server.url);
  await page.click('.nav-item:nth-child(3)');
  await waitForView(page, '#new-transaction-btn');
  await page.click('#new-transaction-btn');
  await waitForView(page, '#entries-container');
}

const row = (n) => `#entries-container .entry-row:nth-child(${n})`;

// One field's inline error: its group marked, its aria-invalid and the shown text.
function fieldError(page, fieldId) {
  return page.evaluate((id) => {
    const field = document.getElementById(id);
    const line = document.getElementById(id + '-error');
    return [field.closest('.form-group').classList.contains('error'), field.getAttribute('aria-invalid'), line.textContent];
  }, fieldId);
}

function entriesError(page) {
  return page.evaluate(() => [
    document.getElementById('entries-form-group').classList.contains('error'),
    document.getElementById('entries-error').textContent,
  ]);
}

function balanceLine(page) {
  return page.$eval('#balance-indicator', (line) => [line.textContent, line.style.background, line.style.color]);
}

function amountMark(page, selector) {
  return page.$eval(selector, (field) => [field.getAttribute('aria-invalid'), field.style.borderColor]);
}

async function lastToast(page) {
  return (await toastTexts(page)).at(-1);
}

describe('the form on the sample backend', () => {
  test("opens with today's date and two lines on the first account; the inline checks mark each field", async () => {
    await withPage(env.browser, {}, async (page) => {
      await page.clock.setFixedTime(FIXED_NOW);
      await openForm(page);
      assert.deepEqual(await page.$$eval('.nav-item.active', (items) => items.length), 0);
      assert.equal(await page.inputValue('#tx-date'), '2026-03-15');
      assert.equal(await page.getAttribute('#tx-memo', 'placeholder'), '输入交易摘要，如：工资收入');
      const rows = await page.$$eval('.entry-row', (all) =>
        all.map((entry) => [
          entry.querySelector('.entry-account').value,
          entry.querySelector('.entry-account').options.length,
          entry.querySelector('.entry-account').options[0].textContent,
          entry.querySelector('.entry-debit').value,
          entry.querySelector('.entry-credit').value,
          entry.querySelector('.entry-debit').placeholder,
        ]),
      );
      assert.deepEqual(rows, [
        ['1', 24, '1000 - Cash (asset)', '', '', '借方'],
        ['1', 24, '1000 - Cash (asset)', '', '', '借方'],
      ]);
      assert.equal(await page.textContent(`${row(2)} option:nth-child(13)`), '5101 - Children Meals (expense)');
      // The line names the difference from the start, without colours.
      assert.deepEqual(await balanceLine(page), ['借方: ¥0.00 | 贷方: ¥0.00 | 差额: ¥0.00', '', '']);
      assert.equal(await page.locator('.form-group.error').count(), 0);

      await page.fill('#tx-date', '');
      assert.deepEqual(await fieldError(page, 'tx-date'), [true, 'true', '请选择日期']);
      await page.fill('#tx-date', '2026-03-16');
      assert.deepEqual(await fieldError(page, 'tx-date'), [true, 'true', '日期不能在未来']);
      await page.fill('#tx-date', '2026-03-15');
      assert.deepEqual(await fieldError(page, 'tx-date'), [false, null, '']);
      await page.fill('#tx-memo', '   ');
      assert.deepEqual(await fieldError(page, 'tx-memo'), [true, 'true', '请输入交易摘要']);
      await page.fill('#tx-memo', 'Lunch');
      assert.deepEqual(await fieldError(page, 'tx-memo'), [false, null, '']);

      await page.fill(`${row(1)} .entry-debit`, '100');
      assert.deepEqual(await balanceLine(page), [
        '借方: ¥100.00 | 贷方: ¥0.00 | 差额: ¥100.00',
        'var(--negative-bg)',
        'var(--negative)',
      ]);
      assert.deepEqual(await entriesError(page), [true, '至少需要两行分录且借贷金额必须平衡']);
      // Green within a cent, while the check still wants a tenth of a cent.
      await page.fill(`${row(2)} .entry-credit`, '99.995');
      assert.deepEqual((await balanceLine(page)).slice(1), ['var(--positive-bg)', 'var(--positive)']);
      assert.deepEqual(await entriesError(page), [true, '借贷不平衡！请检查金额']);
      await page.fill(`${row(2)} .entry-credit`, '100');
      assert.deepEqual(await entriesError(page), [false, '']);

      // An emptied field is not a number; 0 is.
      await page.fill(`${row(1)} .entry-debit`, '');
      assert.deepEqual(await amountMark(page, `${row(1)} .entry-debit`), ['true', 'var(--negative)']);
      await page.fill(`${row(1)} .entry-debit`, '0');
      assert.deepEqual(await amountMark(page, `${row(1)} .entry-debit`), [null, '']);
      assert.deepEqual(await entriesError(page), [true, '至少需要两行分录且借贷金额必须平衡']);
      await page.fill(`${row(1)} .entry-debit`, '-5');
      assert.deepEqual(await amountMark(page, `${row(1)} .entry-debit`), ['true', 'var(--negative)']);
      assert.equal((await balanceLine(page))[0], '借方: ¥-5.00 | 贷方: ¥100.00 | 差额: ¥-105.00');

      await page.click(`${row(2)} .remove-btn`);
      assert.equal((await balanceLine(page))[0], '借方: ¥-5.00 | 贷方: ¥0.00 | 差额: ¥-5.00');
      assert.deepEqual(await entriesError(page), [true, '至少需要两行分录且借贷金额必须平衡']);
    });
  });

  test('an added line copies the first line\'s choices; with no line left it has only "-"', async () => {
    await withPage(env.browser, {}, async (page) => {
      await openForm(page);
      await page.selectOption(`${row(1)} .entry-account`, '8');
      await page.click('#add-entry-btn');
      const added = () =>
        page.$eval('#entries-container .entry-row:last-child .entry-account', (list) => [
          list.value,
          [...list.options].map((option) => option.value).join(','),
        ]);
      const [chosen, values] = await added();
      assert.equal(chosen, '1');
      assert.equal(values, Array.from({ length: 24 }, (_, i) => i + 1).join(','));
      // No check runs when a line is added.
      assert.deepEqual(await entriesError(page), [false, '']);

      for (let i = 0; i < 3; i++) await page.click(`${row(1)} .remove-btn`);
      assert.equal(await page.locator('.entry-row').count(), 0);
      await page.click('#add-entry-btn');
      await page.click('#add-entry-btn');
      assert.deepEqual(await added(), ['', '']);
      assert.equal(await page.textContent(`${row(1)} .entry-account`), '-');
    });
  });

  test('saving checks date, memo, line count, balance and the amount limit in that order, then posts', async () => {
    await withPage(env.browser, {}, async (page) => {
      await page.clock.setFixedTime(FIXED_NOW);
      await openForm(page);
      await page.evaluate(() => {
        window.sentCalls = [];
        const original = invokeCommand;
        invokeCommand = (cmd, args) => {
          window.sentCalls.push([cmd, structuredClone(args)]);
          return original(cmd, args);
        };
      });
      const save = async (expected) => {
        await page.click('#save-transaction-btn');
        assert.deepEqual(await lastToast(page), ['toast error', expected]);
      };
      await page.fill('#tx-date', '');
      await page.fill(`${row(1)} .entry-debit`, '10');
      await save('请选择日期');
      await page.fill('#tx-date', '2026-03-15');
      await save('请输入摘要');
      // A memo of blanks passes the save check.
      await page.fill('#tx-memo', '   ');
      await save('至少需要两行分录');
      await page.fill(`${row(2)} .entry-credit`, '9');
      await save('借贷不平衡！请检查金额');
      // Balanced, but beyond what the engine takes on one line.
      await page.fill(`${row(1)} .entry-debit`, '1000000000000');
      await page.fill(`${row(2)} .entry-credit`, '1000000000000');
      await save('单行金额不能超过 999,999,999,999.99');
      assert.deepEqual(await page.evaluate(() => window.sentCalls), []);
      await page.fill(`${row(1)} .entry-debit`, '10');

      await page.fill(`${row(2)} .entry-credit`, '10.0005');
      await page.click('#save-transaction-btn');
      await page.locator('.toast.success').waitFor();
      assert.deepEqual(await lastToast(page), ['toast success', '交易已保存']);
      assert.deepEqual((await page.evaluate(() => window.sentCalls))[0], [
        'cmd_post_transaction',
        {
          date: '2026-03-15',
          memo: '   ',
          entries: [
            { account_id: 1, debit_amount: 10, credit_amount: 0, memo: null },
            { account_id: 1, debit_amount: 0, credit_amount: 10.0005, memo: null },
          ],
        },
      ]);
      await waitForView(page, '#new-transaction-btn');
      assert.equal(await page.evaluate(() => currentView), 'transactions');
      assert.equal(await page.locator('tbody tr').count(), 4);
      assert.equal(await page.textContent('tbody tr:first-child td:nth-child(3)'), 'Cash: ¥10.00 借方Cash: ¥10.00 贷方');
    });
  });
});

// The form over the command layer, opened from the dashboard once it has loaded.
async function openNativeForm(page) {
  await page.goto(env.server.url);
  await waitForView(page, '.stat-card');
  await page.evaluate(() => showView('new-transaction'));
  await waitForView(page, '#entries-container');
}

// The scroll offsets of the window and of every element that is scrolled, whichever
// scrolls; what holds the focus; and the transaction's row: its class, its status and
// whether it lies wholly in sight.
function listState(page, memo) {
  return page.evaluate((memo) => {
    const focused = document.activeElement;
    const row = [...document.querySelectorAll('#view-container tbody tr')].find((tr) => tr.cells[1].textContent === memo);
    const box = row.getBoundingClientRect();
    const view = document.getElementById('content').getBoundingClientRect();
    return {
      offsets: [
        ['window', window.scrollX, window.scrollY],
        ...[...document.querySelectorAll('*')]
          .filter((element) => element.scrollTop || element.scrollLeft)
          .map((element) => [element.id || element.localName, element.scrollLeft, element.scrollTop]),
      ],
      focused: focused.matches('#view-container .page-header h2') ? 'heading' : (focused.dataset.transactionId ?? focused.localName),
      row: [row.className, row.cells[3].textContent, box.top >= view.top && box.bottom <= view.bottom],
    };
  }, memo);
}

// Brings the transaction's row to the middle of the list, focuses its void button and
// confirms by Return; answers the list's state before and once it has been drawn again.
async function voidByKeyboard(page, txn) {
  const button = `[data-transaction-id="${txn.id}"]`;
  // A smooth scroll would show only some frames after the list is drawn again; an
  // instant one shows by then.
  await page.addStyleTag({ content: '#content { scroll-behavior: auto !important; }' });
  await page.$eval(button, (element) => {
    element.scrollIntoView({ block: 'center', behavior: 'instant' });
    element.focus();
  });
  const before = await listState(page, txn.memo);
  await page.keyboard.press('Enter');
  // Only the list drawn again lacks the row's button.
  await page.waitForFunction((selector) => document.querySelector('#view-container[data-shown]') !== null && document.querySelector(selector) === null, button);
  return { before, after: await listState(page, txn.memo) };
}

describe('posting and voiding over the command layer', () => {
  let setUp = false;
  async function unlocked() {
    if (setUp) return;
    await env.server.invoke('cmd_set_password', { password: PASSWORD });
    setUp = true;
  }

  test('from an empty list, a balanced posting made in the form shows in the list and on the dashboard', async () => {
    await unlocked();
    await withPage(env.browser, { native: true }, async (page) => {
      await page.goto(env.server.url);
      await waitForView(page, '.stat-card');
      await page.click('.nav-item:nth-child(3)');
      await waitForView(page, '#new-transaction-btn');
      // An empty list shows its hint below the header and its button.
      assert.equal(await page.textContent('.card .empty-state'), '暂无交易记录。点击"新建交易"开始记账。');
      assert.equal(await page.textContent('#new-transaction-btn'), '+ 新建交易');
      await page.click('#new-transaction-btn');
      await waitForView(page, '#entries-container');
      assert.equal(await page.inputValue('#tx-date'), localDate());
      assert.equal(await page.textContent(`${row(1)} .entry-account option:first-child`), '1000 - 现金 (asset)');
      await page.fill('#tx-memo', '<i>三月</i>工资');
      await page.selectOption(`${row(1)} .entry-account`, '2');
      await page.fill(`${row(1)} .entry-debit`, '8000');
      await page.selectOption(`${row(2)} .entry-account`, '8');
      await page.fill(`${row(2)} .entry-credit`, '8000');
      await page.fill(`${row(2)} .entry-memo`, '税后');
      assert.deepEqual(await balanceLine(page), [
        '借方: ¥8,000.00 | 贷方: ¥8,000.00 | 差额: ¥0.00',
        'var(--positive-bg)',
        'var(--positive)',
      ]);
      await page.click('#save-transaction-btn');
      await waitForView(page, '#new-transaction-btn');
      assert.deepEqual(await lastToast(page), ['toast success', '交易已保存']);
      const cells = await page.$$eval('tbody tr:first-child td', (all) => all.map((cell) => cell.innerHTML));
      assert.deepEqual(cells, [
        localDate(),
        '<strong>&lt;i&gt;三月&lt;/i&gt;工资</strong>',
        '<div>银行存款: <span class="positive">¥8,000.00 借方</span></div>' +
          '<div>工资收入: <span class="negative">¥8,000.00 贷方</span></div>',
        '<span class="badge badge-income">正常</span>',
        '<button type="button" class="btn btn-sm btn-danger" data-transaction-id="1">作废</button>',
      ]);
      await screenshot(page, 'native-transactions');

      await page.click('.nav-item:nth-child(1)');
      await waitForView(page, '.txn-card');
      assert.equal(await page.textContent('.txn-memo'), '<i>三月</i>工资');
      assert.equal(await page.textContent('.stat-card:nth-child(1) .stat-value'), '¥8,000.00');
      const stored = await env.server.invoke('cmd_get_transactions');
      assert.deepEqual(
        stored[0].entries.map((entry) => [entry.account_id, entry.debit_amount, entry.credit_amount, entry.memo]),
        [
          [2, 8000, 0, null],
          [8, 0, 8000, '税后'],
        ],
      );
    });
  });

  test('the form sends the lines as typed; a refusal of the engine keeps the form', async () => {
    await unlocked();
    await withPage(env.browser, { native: true }, async (page) => {
      const sent = recordCalls(page, 'cmd_post_transaction');
      await openNativeForm(page);
      const tomorrow = localDate(1);
      await page.fill('#tx-date', tomorrow);
      await page.fill('#tx-memo', '  ');
      assert.equal((await fieldError(page, 'tx-date'))[2], '日期不能在未来');
      assert.equal((await fieldError(page, 'tx-memo'))[2], '请输入交易摘要');
      await page.selectOption(`${row(1)} .entry-account`, '10');
      await page.fill(`${row(1)} .entry-debit`, '50');
      await page.fill(`${row(2)} .entry-credit`, '50');
      await page.fill(`${row(2)} .entry-memo`, 'cash');
      await page.click('#add-entry-btn');
      await page.fill(`${row(3)} .entry-memo`, 'note only');
      await page.click('#add-entry-btn');
      await page.selectOption(`${row(4)} .entry-account`, '2');
      await page.fill(`${row(4)} .entry-debit`, '5');
      await page.fill(`${row(4)} .entry-credit`, '5');
      await page.click('#save-transaction-btn');
      await waitForView(page, '#new-transaction-btn');
      assert.deepEqual(sent, [
        {
          date: tomorrow,
          memo: '  ',
          entries: [
            { account_id: 10, debit_amount: 50, credit_amount: 0, memo: null },
            { account_id: 1, debit_amount: 0, credit_amount: 50, memo: 'cash' },
            { account_id: 2, debit_amount: 5, credit_amount: 5, memo: null },
          ],
        },
      ]);
      assert.equal(await page.textContent('tbody tr:first-child td:first-child'), tomorrow);

      // Negative amounts that balance are sent; the engine refuses them.
      await page.evaluate(() => showView('new-transaction'));
      await waitForView(page, '#entries-container');
      await page.fill('#tx-memo', 'refund');
      await page.fill(`${row(1)} .entry-debit`, '-10');
      await page.fill(`${row(2)} .entry-credit`, '-10');
      await page.click('#save-transaction-btn');
      await page.locator('.toast.error').waitFor();
      assert.deepEqual(await lastToast(page), ['toast error', '保存失败']);
      assert.deepEqual(sent[1].entries.map((line) => [line.debit_amount, line.credit_amount]), [
        [-10, 0],
        [0, -10],
      ]);
      assert.equal(await page.evaluate(() => currentView), 'new-transaction');
      assert.equal(await page.inputValue('#tx-memo'), 'refund');
      assert.equal(await page.inputValue(`${row(1)} .entry-debit`), '-10');
      assert.equal(await page.isDisabled('#save-transaction-btn'), false);
    });
  });

  test('a line at the engine\'s limit is saved, one just above it is refused before it is sent', async () => {
    await unlocked();
    await withPage(env.browser, { native: true }, async (page) => {
      const sent = recordCalls(page, 'cmd_post_transaction');
      await openNativeForm(page);
      await page.fill('#tx-memo', 'limit');
      await page.selectOption(`${row(1)} .entry-account`, '2');
      await page.selectOption(`${row(2)} .entry-account`, '7');
      await page.fill(`${row(1)} .entry-debit`, '999999999999.991');
      await page.fill(`${row(2)} .entry-credit`, '999999999999.991');
      await page.click('#save-transaction-btn');
      assert.deepEqual(await lastToast(page), ['toast error', '单行金额不能超过 999,999,999,999.99']);
      assert.deepEqual(sent, []);

      await page.fill(`${row(1)} .entry-debit`, '999999999999.99');
      await page.fill(`${row(2)} .entry-credit`, '999999999999.99');
      await page.click('#save-transaction-btn');
      await waitForView(page, '#new-transaction-btn');
      assert.deepEqual(await lastToast(page), ['toast success', '交易已保存']);
      assert.deepEqual(sent[0].entries.map((line) => [line.debit_amount, line.credit_amount]), [
        [999999999999.99, 0],
        [0, 999999999999.99],
      ]);
    });
  });

  test('voiding asks first: declined it sends nothing, accepted it voids the row', async () => {
    await unlocked();
    const kept = await postTransaction(env.server, '保留', 12, 5, 300);
    const doomed = await postTransaction(env.server, '作废我', 10, 1, 40);
    await withPage(env.browser, { native: true, viewport: { width: 1200, height: 1000 } }, async (page) => {
      const voids = recordCalls(page, 'cmd_void_transaction');
      const dialogs = [];
      let answer = false;
      page.on('dialog', async (dialog) => {
        dialogs.push([dialog.type(), dialog.message()]);
        await (answer ? dialog.accept() : dialog.dismiss());
      });
      await page.goto(env.server.url);
      await waitForView(page, '.stat-card');
      await page.click('.nav-item:nth-child(3)');
      await waitForView(page, '#new-transaction-btn');
      const button = `[data-transaction-id="${doomed.id}"]`;
      await page.click(button);
      assert.deepEqual(dialogs, [['confirm', '确定要作废这笔交易吗？此操作不可撤销。']]);
      assert.deepEqual(voids, []);
      assert.deepEqual(await toastTexts(page), []);

      answer = true;
      await page.click(button);
      await page.locator('tbody tr.voided').waitFor();
      assert.deepEqual(voids, [{ transactionId: doomed.id }]);
      assert.deepEqual(await lastToast(page), ['toast success', '交易已作废']);
      const rows = await page.$$eval('tbody tr', (all) =>
        all.map((tr) => [tr.className, tr.cells[1].textContent, tr.cells[3].innerHTML, tr.cells[4].textContent]),
      );
      assert.deepEqual(rows.slice(0, 2), [
        ['voided', '作废我', '<span class="badge badge-expense">已作废</span>', '-'],
        ['', '保留', '<span class="badge badge-income">正常</span>', '作废'],
      ]);
      assert.equal(await page.locator(`[data-transaction-id="${kept.id}"]`).count(), 1);
      await screenshot(page, 'native-transactions-voided');
    });
  });

  test('the list or the form whose call fails shows the load-error block alone, not the error', async () => {
    await unlocked();
    for (const [view, cmd] of [
      ['transactions', 'cmd_get_transactions'],
      ['new-transaction', 'cmd_get_accounts'],
    ]) {
      await withPage(env.browser, { native: true }, async (page) => {
        await page.route(`**/invoke/${cmd}`, (route) =>
          route.fulfill({ status: 400, contentType: 'application/json', body: '"查询失败: disk I/O error"' }),
        );
        await page.goto(env.server.url);
        await waitForView(page, '.stat-card');
        await page.evaluate((name) => showView(name), view);
        await waitForView(page, '.empty-state');
        assert.equal(await page.innerHTML('#view-container'), '<div class="empty-state"><p>加载失败</p></div>', view);
      });
    }
  });

  test('a void by keyboard far down a long list keeps the list where it was and moves the focus to the nearest void button', async () => {
    // Books of their own, so that the list holds these 30 postings alone.
    const server = await startServer();
    try {
      await server.invoke('cmd_set_password', { password: PASSWORD });
      // In list order, newest first.
      const rows = [];
      for (let i = 1; i <= 30; i++) rows.unshift(await postTransaction(server, `第${i}笔`, 10, 1, i));
      await withPage(env.browser, { native: true }, async (page) => {
        page.on('dialog', (dialog) => dialog.accept());
        for (const { row, focus, onlyActive = false } of [
          { row: 24, focus: 25 },
          // None below: the nearest above.
          { row: 29, focus: 28 },
          // No void button left: the heading.
          { row: 26, focus: 'heading', onlyActive: true },
        ]) {
          const doomed = rows[row];
          if (onlyActive) {
            for (const txn of await server.invoke('cmd_get_transactions')) {
              if (!txn.is_voided && txn.id !== doomed.id) await server.invoke('cmd_void_transaction', { transactionId: txn.id });
            }
          }
          if (onlyActive || row === 24) {
            await page.goto(server.url);
            await waitForView(page, '.stat-card');
            await page.click('.nav-item:nth-child(3)');
            await waitForView(page, '#new-transaction-btn');
          }
          const { before, after } = await voidByKeyboard(page, doomed);
          assert.ok(before.offsets.some(([name, , top]) => name === 'content' && top > 0), 'the list is scrolled down');
          assert.deepEqual(after, {
            offsets: before.offsets,
            focused: focus === 'heading' ? 'heading' : String(rows[focus].id),
            row: ['voided', '已作废', true],
          }, `row ${row}`);
        }
        // The heading sits one Tab before the header's "+" button.
        await page.keyboard.press('Tab');
        assert.equal(await page.evaluate(() => document.activeElement.id), 'new-transaction-btn');
      });
    } finally {
      await server.stop();
    }
  });
});

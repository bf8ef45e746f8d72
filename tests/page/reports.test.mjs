// The reports view: the sample figures, the real command layer's figures on fresh and
// on posted books, the failure of each call, and the chart.
import assert from 'node:assert/strict';
import { before, describe, test } from 'node:test';
import { answerCommands, loadDashboard, localDate, PASSWORD, postTransaction, recordCalls, screenshot, useServerAndBrowser, waitForView, withPage } from './support.mjs';

const env = useServerAndBrowser();

const TALL = { width: 1200, height: 2400 };

// Keeps every bar and text the chart draws, with the fill colour and alignment in force.
function recordChart(page) {
  return page.evaluate(() => {
    window.chartCalls = [];
    const proto = CanvasRenderingContext2D.prototype;
    for (const name of ['fillRect', 'fillText']) {
      const original = proto[name];
      proto[name] = function (...args) {
        window.chartCalls.push([name, ...args, this.fillStyle, this.textAlign]);
        return original.apply(this, args);
      };
    }
  });
}

async function openReports(page, url) {
  await loadDashboard(page, url);
  await recordChart(page);
  await page.click('.nav-item:nth-child(4)');
  await waitForView(page, '.stat-card, .empty-state');
}

// The tables of one report card: per row, each cell's text and the amount cell's classes.
function cardTables(page, index) {
  return page.$$eval(
    '.report-section',
    (cards, i) =>
      [...cards[i].querySelectorAll('table')].map((table) =>
        [...table.querySelectorAll('tbody tr, tfoot tr')].map((row) =>
          [...row.cells].map((cell) => (cell.classList.contains('amount') ? `${cell.className}|${cell.textContent}` : cell.textContent)),
        ),
      ),
    index,
  );
}

function totalLines(page, index) {
  return page.$$eval(
    '.report-section',
    (cards, i) => [...cards[i].querySelectorAll('.card-body > div')].map((line) => [...line.children].map((part) => `${part.className}|${part.textContent}`)),
    index,
  );
}

function figureCards(page) {
  return page.$$eval('.stat-card', (all) =>
    all.map((card) => [card.className, card.querySelector('.stat-label').textContent, card.querySelector('.stat-value').className, card.querySelector('.stat-value').textContent]),
  );
}

function chartCalls(page) {
  return page.evaluate(() => ({ calls: window.chartCalls, width: document.getElementById('report-chart').clientWidth }));
}

describe('the reports view on the sample backend', () => {
  test('lists the sample statement, balance sheet and trial balance; the chart is sharp at a pixel ratio of 2', async () => {
    await withPage(env.browser, { viewport: TALL, deviceScaleFactor: 2 }, async (page) => {
      await page.clock.setFixedTime(new Date('2026-03-15T10:00:00'));
      await openReports(page, env.server.url);
      assert.equal(await page.textContent('.page-header p'), '期间: 2026-03-01 至 2026-03-15');
      const [income, expense] = await cardTables(page, 0);
      assert.deepEqual(income, [
        ['4000', 'Salary', 'amount positive|¥35,000.00'],
        ['4100', 'Investment Income', 'amount positive|¥5,000.00'],
      ]);
      assert.equal(expense.length, 15);
      assert.deepEqual(expense[3], ['5101', 'Children Meals', 'amount negative|¥1,500.00']);
      assert.deepEqual(await totalLines(page, 0), [['|净收益', 'positive|¥21,600.00']]);

      assert.equal(await page.locator('.report-section').nth(1).locator('.card-header span').textContent(), '期间:  至 2026-03-15');
      const [assets, liabilities, equity] = await cardTables(page, 1);
      assert.deepEqual(assets.at(-1), ['资产 合计', 'amount positive|¥280,000.00']);
      assert.deepEqual([assets.length, liabilities.length, equity.length], [4, 3, 3]);
      assert.deepEqual(liabilities[0], ['2000', 'Accounts Payable', 'amount positive|¥20,000.00']);
      assert.deepEqual(await totalLines(page, 1), [['|净资产 (资产 - 负债)', 'positive|¥252,000.00']]);

      const [trial] = await cardTables(page, 2);
      assert.equal(trial.length, 25);
      assert.deepEqual(trial[0], ['1000', 'Cash', 'asset', 'amount positive|¥50,000.00', 'amount|-']);
      assert.deepEqual(trial[20], ['5203', 'Parent Funeral', 'expense', 'amount|-', 'amount|-']);
      assert.deepEqual(trial.at(-1), ['合计', 'amount positive|¥306,300.00', 'amount negative|¥550,000.00']);
      assert.equal(await page.locator('.report-section').nth(2).locator('tbody .badge').first().getAttribute('class'), 'badge');
      assert.deepEqual(
        await page.locator('.report-section').nth(2).locator('th').evaluateAll((cells) => cells.map((cell) => [cell.textContent, cell.className])),
        [['编码', ''], ['名称', ''], ['类型', ''], ['借方余额', 'align-right'], ['贷方余额', 'align-right']],
      );

      // The page totals the listed expenses, children included, while the net income is the answer's.
      assert.deepEqual(await figureCards(page), [
        ['stat-card success', '总收入', 'stat-value positive', '¥40,000.00'],
        ['stat-card warning', '总支出', 'stat-value negative', '¥26,300.00'],
        ['stat-card primary', '净收益', 'stat-value positive', '¥21,600.00'],
      ]);

      // The canvas holds twice the pixels it shows; drawing is in CSS pixels.
      const size = await page.$eval('#report-chart', (canvas) => [canvas.width, canvas.height, canvas.clientWidth, canvas.clientHeight]);
      assert.equal(size[3], 120);
      assert.deepEqual(size.slice(0, 2), [size[2] * 2, 240]);
      const { calls, width } = await chartCalls(page);
      const span = width - 112 - 100;
      const expenseLength = (26300 / 40000) * span;
      assert.deepEqual(calls, [
        ['fillRect', 112, 16, span, 28, '#86efac', 'start'],
        ['fillRect', 112, 60, expenseLength, 28, '#ef4444', 'start'],
        ['fillText', '收入', 0, 30, '#f8fafc', 'start'],
        ['fillText', '支出', 0, 74, '#f8fafc', 'start'],
        // Each amount twice: clipped to its bar in the page background's colour, and
        // beside it in the text colour (the clips are checked with the contrast).
        ['fillText', '¥40,000.00', 112 + span + 4, 30, '#0f172a', 'right'],
        ['fillText', '¥40,000.00', 112 + span + 4, 30, '#f8fafc', 'right'],
        ['fillText', '¥26,300.00', 112 + expenseLength + 4, 74, '#0f172a', 'right'],
        ['fillText', '¥26,300.00', 112 + expenseLength + 4, 74, '#f8fafc', 'right'],
      ]);
      assert.equal(await page.evaluate(() => document.getElementById('report-chart').getContext('2d').textAlign), 'start');
    });
  });
});

describe('the trial balance', () => {
  // A shown amount as a number: "-" is none.
  const shownAmount = (cell) => {
    const text = cell.split('|')[1];
    return text === '-' ? 0 : Number(text.replace(/[¥,]/g, ''));
  };

  test('an amount against its side shows with its sign in its own column, so the rows add up to the totals', async () => {
    const row = (code, name, type, debit, credit) => ({ account_code: code, account_name: name, account_type: type, debit_balance: debit, credit_balance: credit });
    const answers = {
      cmd_get_dashboard: { total_assets: 0, total_liabilities: 0, net_worth: 0, income_this_month: 0, expense_this_month: 0, recent_transactions: [], account_count: 5 },
      cmd_get_income_summary: { income_accounts: [], expense_accounts: [], net_income: 0 },
      cmd_get_balance_sheet: { asset_accounts: [], liability_accounts: [], equity_accounts: [] },
      // Cash before its opening balance, an overpaid credit card, and an account whose
      // entries cancel out to negative zero.
      cmd_get_trial_balance: [
        row('1000', '现金', 'asset', -15, 0),
        row('1100', '银行存款', 'asset', 28604.3, 0),
        row('2000', '应付账款', 'liability', 0, -0),
        row('2100', '信用卡', 'liability', 0, -20),
        row('4000', '工资收入', 'income', 0, 28609.3),
      ],
    };
    await withPage(env.browser, { native: true, viewport: TALL }, async (page) => {
      await answerCommands(page, answers);
      await openReports(page, env.server.url);
      const [trial] = await cardTables(page, 2);
      assert.deepEqual(trial, [
        ['1000', '现金', 'asset', 'amount negative|¥-15.00', 'amount|-'],
        ['1100', '银行存款', 'asset', 'amount positive|¥28,604.30', 'amount|-'],
        ['2000', '应付账款', 'liability', 'amount|-', 'amount|-'],
        ['2100', '信用卡', 'liability', 'amount|-', 'amount negative|¥-20.00'],
        ['4000', '工资收入', 'income', 'amount|-', 'amount negative|¥28,609.30'],
        ['合计', 'amount positive|¥28,589.30', 'amount negative|¥28,589.30'],
      ]);
      const totals = trial.at(-1);
      for (const column of [3, 4]) {
        const sum = trial.slice(0, -1).reduce((total, cells) => total + shownAmount(cells[column]), 0);
        assert.equal(sum.toFixed(2), shownAmount(totals[column - 2]).toFixed(2), `column ${column + 1}`);
      }
    });
  });
});

describe('the reports view over the command layer', () => {
  before(async () => {
    await env.server.invoke('cmd_set_password', { password: PASSWORD });
  });

  test('fresh books: empty rows, zero totals and the narrowest bars', async () => {
    await withPage(env.browser, { native: true, viewport: TALL }, async (page) => {
      const calls = [recordCalls(page, 'cmd_get_income_summary'), recordCalls(page, 'cmd_get_balance_sheet'), recordCalls(page, 'cmd_get_trial_balance')];
      await openReports(page, env.server.url);
      const today = localDate();
      const monthStart = today.slice(0, 8) + '01';
      assert.deepEqual(calls, [[{ from: monthStart, to: today }], [{ asOf: today }], [{}]]);
      assert.deepEqual(await cardTables(page, 0), [[['暂无收入数据']], [['暂无支出数据']]]);
      assert.equal(await page.locator('.report-section td[colspan="3"]').first().getAttribute('style'), 'text-align:center;color:var(--text-muted)');
      assert.deepEqual(await cardTables(page, 1), [[['暂无数据']], [['暂无数据']], [['暂无数据']]]);
      assert.deepEqual(await totalLines(page, 1), [['|净资产 (资产 - 负债)', 'positive|¥0.00']]);
      assert.deepEqual(await cardTables(page, 2), [[['暂无数据'], ['合计', 'amount positive|¥0.00', 'amount negative|¥0.00']]]);
      assert.equal(await page.locator('.report-section').nth(2).locator('tbody td').getAttribute('colspan'), '5');
      const { calls: drawn } = await chartCalls(page);
      assert.deepEqual(
        drawn.map((call) => call.slice(0, call[0] === 'fillRect' ? 5 : 4)),
        [
          ['fillRect', 112, 16, 2, 28],
          ['fillRect', 112, 60, 2, 28],
          ['fillText', '收入', 0, 30],
          ['fillText', '支出', 0, 74],
          ['fillText', '¥0.00', 116, 30],
          ['fillText', '¥0.00', 116, 30],
          ['fillText', '¥0.00', 116, 74],
          ['fillText', '¥0.00', 116, 74],
        ],
      );
      await screenshot(page, 'native-reports-empty');
    });
  });

  test('posted books: a negative net worth, a month of losses and a negative debit balance', async () => {
    // Default chart: 1 现金, 2 银行存款, 5 信用卡, 8 工资收入, 10 餐饮支出.
    await postTransaction(env.server, '工资', 2, 8, 1000);
    await postTransaction(env.server, '聚餐', 10, 5, 3000);
    await postTransaction(env.server, '午饭', 10, 1, 500);
    await withPage(env.browser, { native: true, viewport: TALL }, async (page) => {
      await openReports(page, env.server.url);
      assert.deepEqual(await cardTables(page, 0), [
        [['4000', '工资收入', 'amount positive|¥1,000.00']],
        [['5000', '餐饮支出', 'amount negative|¥3,500.00']],
      ]);
      assert.deepEqual(await totalLines(page, 0), [['|净收益', 'negative|¥-2,500.00']]);
      assert.deepEqual(await cardTables(page, 1), [
        [
          ['1000', '现金', 'amount negative|¥-500.00'],
          ['1100', '银行存款', 'amount positive|¥1,000.00'],
          ['资产 合计', 'amount positive|¥500.00'],
        ],
        [
          ['2100', '信用卡', 'amount positive|¥3,000.00'],
          ['负债 合计', 'amount positive|¥3,000.00'],
        ],
        [['暂无数据']],
      ]);
      assert.deepEqual(await totalLines(page, 1), [['|净资产 (资产 - 负债)', 'negative|¥-2,500.00']]);
      const [trial] = await cardTables(page, 2);
      assert.deepEqual(trial, [
        ['1000', '现金', 'asset', 'amount negative|¥-500.00', 'amount|-'],
        ['1100', '银行存款', 'asset', 'amount positive|¥1,000.00', 'amount|-'],
        ['2100', '信用卡', 'liability', 'amount|-', 'amount negative|¥3,000.00'],
        ['4000', '工资收入', 'income', 'amount|-', 'amount negative|¥1,000.00'],
        ['5000', '餐饮支出', 'expense', 'amount positive|¥3,500.00', 'amount|-'],
        // The cash's negative debit balance shows in its row and counts in the debit total.
        ['合计', 'amount positive|¥4,000.00', 'amount negative|¥4,000.00'],
      ]);
      assert.deepEqual(await figureCards(page), [
        ['stat-card success', '总收入', 'stat-value positive', '¥1,000.00'],
        ['stat-card warning', '总支出', 'stat-value negative', '¥3,500.00'],
        ['stat-card warning', '净收益', 'stat-value negative', '¥-2,500.00'],
      ]);
      const { calls: drawn, width } = await chartCalls(page);
      assert.deepEqual(drawn[0].slice(0, 5), ['fillRect', 112, 16, (1000 / 3500) * (width - 212), 28]);
      assert.deepEqual(drawn[1].slice(0, 5), ['fillRect', 112, 60, width - 212, 28]);
      await screenshot(page, 'native-reports');
    });
  });

  test('a failed balance sheet or trial balance replaces only its own block', async () => {
    for (const [cmd, failedCard] of [
      ['cmd_get_balance_sheet', 1],
      ['cmd_get_trial_balance', 2],
    ]) {
      await withPage(env.browser, { native: true, viewport: TALL }, async (page) => {
        await page.route(`**/invoke/${cmd}`, (route) => route.fulfill({ status: 400, contentType: 'application/json', body: '"查询失败: disk I/O error"' }));
        await openReports(page, env.server.url);
        const cards = await page.$$eval('#view-container > .card', (all) =>
          all.map((card) => [card.className, card.querySelector('h3')?.textContent ?? card.textContent]),
        );
        const expected = [
          ['card report-section', '损益表（本月）'],
          ['card report-section', '资产负债表'],
          ['card report-section', '试算平衡表'],
          ['card report-section', '收支对比'],
        ];
        expected[failedCard] = ['card', '加载失败'];
        assert.deepEqual(cards, expected, cmd);
        assert.equal(await page.locator('.stat-card').count(), 3);
        assert.equal((await chartCalls(page)).calls.length, 8);
        assert.equal(await page.locator('text=disk I/O error').count(), 0);
      });
    }
  });

  test('a failed income summary fails the whole view and makes no further call', async () => {
    await withPage(env.browser, { native: true }, async (page) => {
      const later = [recordCalls(page, 'cmd_get_balance_sheet'), recordCalls(page, 'cmd_get_trial_balance')];
      await page.route('**/invoke/cmd_get_income_summary', (route) => route.fulfill({ status: 400, contentType: 'application/json', body: '"应用已锁定，请先输入密码"' }));
      await openReports(page, env.server.url);
      assert.equal(await page.innerHTML('#view-container'), '<div class="page-header"><h2>报表</h2></div><div class="card"><div class="card-body"><div class="empty-state"><p>加载失败</p></div></div></div>');
      assert.deepEqual(later, [[], []]);
    });
  });
});

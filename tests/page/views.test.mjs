// The views in a plain browser (no hostBridge, the sample backend answers), and
// the languages and themes they are shown in.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { loadDashboard, screenshot, useServerAndBrowser, waitForView, withPage } from './support.mjs';

const env = useServerAndBrowser();

describe('views', () => {
  test('the dashboard shows the six sample figures and the recent transactions', async () => {
    await withPage(env.browser, {}, async (page) => {
      await loadDashboard(page, env.server.url);
      const cards = await page.$$eval('.stat-card', (all) =>
        all.map((card) => [
          card.className,
          card.querySelector('.stat-label').textContent,
          card.querySelector('.stat-value').className,
          card.querySelector('.stat-value').textContent,
        ]),
      );
      assert.deepEqual(cards, [
        ['stat-card primary', '总资产', 'stat-value neutral', '¥280,000.00'],
        ['stat-card warning', '总负债', 'stat-value negative', '¥28,000.00'],
        ['stat-card success', '净资产', 'stat-value positive', '¥252,000.00'],
        ['stat-card info', '账户数量', 'stat-value neutral', '24'],
        ['stat-card success', '本月收入', 'stat-value positive', '¥40,000.00'],
        ['stat-card warning', '本月支出', 'stat-value negative', '¥18,400.00'],
      ]);
      const rows = await page.$$eval('.txn-card', (all) =>
        all.map((card) => [...card.querySelectorAll('.txn-info > div')].map((line) => line.textContent)),
      );
      assert.deepEqual(rows, [
        ['2026-05-01', 'Salary Income', 'Bank Deposit: 借方 ¥35,000.00 | Salary: 贷方 ¥35,000.00'],
        ['2026-05-03', 'Dining', 'Dining: 借方 ¥500.00 | Cash: 贷方 ¥500.00'],
        ['2026-05-05', 'Rent Payment', 'Children Expenses: 借方 ¥5,000.00 | Bank Deposit: 贷方 ¥5,000.00'],
      ]);
      assert.equal(await page.textContent('.card-header .btn'), '查看全部 →');
    });
  });

  test('sample postings reach the dashboard, which shows the newest five', async () => {
    await withPage(env.browser, {}, async (page) => {
      await loadDashboard(page, env.server.url);
      const ids = await page.evaluate(async () => {
        const posted = [];
        for (let i = 1; i <= 6; i++) {
          const txn = await invokeCommand('cmd_post_transaction', {
            date: '2026-06-0' + i,
            memo: 'Posting ' + i,
            entries: [
              { account_id: 1, debit_amount: i, credit_amount: 0, memo: null },
              { account_id: 99, debit_amount: 0, credit_amount: i, memo: '' },
            ],
          });
          posted.push([txn.id, txn.entries.map((entry) => [entry.id, entry.account_name, entry.memo])]);
        }
        showView('dashboard');
        return posted;
      });
      assert.deepEqual(ids[0], [101, [[1010, 'Cash', null], [1011, 'Unknown', null]]]);
      assert.deepEqual(ids[1][0], 102);
      await page.locator('.txn-card').nth(4).waitFor();
      const memos = await page.$$eval('.txn-memo', (all) => all.map((memo) => memo.textContent));
      assert.deepEqual(memos, ['Posting 6', 'Posting 5', 'Posting 4', 'Posting 3', 'Posting 2']);
      assert.equal(await page.textContent('.txn-entries'), 'Cash: 借方 ¥6.00 | Unknown: 贷方 ¥6.00');
    });
  });

  test('the accounts view shows the two-level tree with summary badges', async () => {
    await withPage(env.browser, { viewport: { width: 1200, height: 1500 } }, async (page) => {
      await loadDashboard(page, env.server.url);
      await page.click('.nav-item:nth-child(2)');
      await waitForView(page, '.parent-row');
      assert.deepEqual(
        await page.$$eval('thead th', (cells) => cells.map((cell) => [cell.textContent, cell.className])),
        [['编码', ''], ['名称', ''], ['类型', ''], ['余额', 'align-right']],
      );
      const rows = await page.$$eval('tbody tr', (all) =>
        all.map((row) => ({
          kind: row.className,
          code: row.cells[0].textContent,
          badge: row.querySelector('.summary-badge')?.textContent ?? null,
          type: row.cells[2].firstElementChild.className,
          balance: [row.cells[3].className, row.cells[3].textContent],
        })),
      );
      assert.equal(rows.length, 24);
      assert.equal(rows.filter((row) => row.kind === 'parent-row').length, 15);
      assert.deepEqual(
        rows.filter((row) => row.badge !== null).map((row) => [row.code, row.badge]),
        [['5100', '汇总'], ['5200', '汇总']],
      );
      const byCode = Object.fromEntries(rows.map((row) => [row.code, row]));
      assert.deepEqual(byCode['1000'].type, 'badge');
      assert.deepEqual(byCode['2000'].type, 'badge');
      assert.deepEqual(byCode['3000'].type, 'badge badge-income');
      assert.deepEqual(byCode['4000'].type, 'badge badge-income');
      assert.deepEqual(byCode['5000'].type, 'badge badge-expense');
      assert.deepEqual(byCode['5203'], {
        kind: 'child-row',
        code: '5203',
        badge: null,
        type: 'badge badge-expense',
        balance: ['amount positive', '¥0.00'],
      });
      assert.deepEqual(
        rows.slice(11, 17).map((row) => [row.kind, row.code]),
        [['parent-row', '5100'], ['child-row', '5101'], ['child-row', '5102'], ['child-row', '5103'], ['child-row', '5104'], ['child-row', '5117']],
      );
      assert.equal(await page.getAttribute('.child-row td:nth-child(2) span', 'style'), 'padding-left:32px');
    });
  });
});

describe('languages', () => {
  test('switching to English re-renders the current view only and applies at the next start', async () => {
    await withPage(env.browser, {}, async (page) => {
      await loadDashboard(page, env.server.url);
      await page.click('.nav-item:nth-child(2)');
      await waitForView(page, '.parent-row');
      await page.evaluate(() => I18N.setLang('en'));
      await waitForView(page, '.parent-row');
      assert.equal(await page.textContent('#view-container h2'), 'Accounts');
      assert.equal(await page.textContent('.summary-badge'), 'Summary');
      assert.equal(await page.textContent('.nav-item:nth-child(2) .nav-label'), '账户');
      // Amounts keep the zh-CN grouping whatever the language.
      assert.equal(await page.textContent('tbody tr:nth-child(2) .amount'), '¥200,000.00');
      assert.equal(await page.evaluate(() => localStorage.getItem('tnk_language')), 'en');

      await page.reload();
      await waitForView(page, '.stat-card');
      assert.equal(await page.textContent('.nav-item:nth-child(1) .nav-label'), 'Dashboard');
      assert.equal(await page.textContent('.sidebar-footer p'), 'Pellorin Software Ltd.');
      assert.equal(await page.textContent('.txn-entries'), 'Bank Deposit: Debit ¥35,000.00 | Salary: Credit ¥35,000.00');
      assert.equal(await page.getAttribute('html', 'lang'), 'zh-CN');
    });
  });

  test('a stored language without a table shows the keys themselves', async () => {
    await withPage(env.browser, {}, async (page) => {
      await page.goto(env.server.url);
      await page.evaluate(() => localStorage.setItem('tnk_language', 'fr'));
      await page.reload();
      await waitForView(page, '.stat-card');
      assert.equal(await page.textContent('.nav-item:nth-child(1) .nav-label'), 'nav.dashboard');
      assert.equal(await page.textContent('#view-container h2'), 'dashboard.title');
    });
  });

});

describe('themes', () => {
  const rootColours = (page) =>
    page.evaluate(() => {
      const style = getComputedStyle(document.documentElement);
      return {
        theme: document.documentElement.getAttribute('data-theme'),
        accent: style.getPropertyValue('--accent').trim(),
        positive: style.getPropertyValue('--positive').trim(),
        info: style.getPropertyValue('--info').trim(),
        background: getComputedStyle(document.body).backgroundColor,
      };
    });

  test('a theme change recolours the root at once and survives a reload', async () => {
    await withPage(env.browser, {}, async (page) => {
      await loadDashboard(page, env.server.url);
      assert.deepEqual(await rootColours(page), {
        theme: null,
        accent: '#6366f1',
        positive: '#86efac',
        info: '#60a5fa',
        background: 'rgb(15, 23, 42)',
      });
      await page.evaluate(() => THEME.setTheme('onyx-gold'));
      const gold = { theme: 'onyx-gold', accent: '#f59e0b', positive: '#4ade80', info: '#60a5fa', background: 'rgb(10, 10, 10)' };
      assert.deepEqual(await rootColours(page), gold);
      assert.equal(
        await page.$eval('#sidebar', (sidebar) => getComputedStyle(sidebar).backgroundColor),
        'rgb(5, 5, 5)',
      );
      await page.reload();
      await waitForView(page, '.stat-card');
      assert.deepEqual(await rootColours(page), gold);
      assert.equal(await page.evaluate(() => THEME.getCurrent()), 'onyx-gold');
    });
  });

  test('a stored id that names no theme keeps the default colours', async () => {
    await withPage(env.browser, {}, async (page) => {
      await page.goto(env.server.url);
      await page.evaluate(() => localStorage.setItem('tnk_theme', 'no-such-theme'));
      await page.reload();
      await waitForView(page, '.stat-card');
      const colours = await rootColours(page);
      assert.equal(colours.theme, 'no-such-theme');
      assert.equal(colours.accent, '#6366f1');
      assert.equal(colours.background, 'rgb(15, 23, 42)');
    });
  });
});


describe('screenshots', () => {
  test('of every view in both languages', async () => {
    const views = [
      ['dashboard', '.stat-card'],
      ['accounts', '.parent-row'],
      ['transactions', '#new-transaction-btn'],
      ['new-transaction', '#entries-container'],
      ['reports', '.stat-card'],
      ['settings', '#enc-password'],
    ];
    await withPage(env.browser, { viewport: { width: 1200, height: 900 } }, async (page) => {
      await page.clock.setFixedTime(new Date('2026-05-20T10:00:00'));
      await loadDashboard(page, env.server.url);
      for (const lang of ['zh', 'en']) {
        await page.evaluate((code) => I18N.setLang(code), lang);
        for (const [view, ready] of views) {
          await page.evaluate((name) => showView(name), view);
          await waitForView(page, ready);
          await screenshot(page, `standalone-${view}-${lang}`);
        }
      }
    });
  });
});

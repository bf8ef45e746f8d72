// The page as the desktop window runs it: hostBridge carries every call to the real
// command layer over a real encrypted database in a temporary data folder.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { PASSWORD, launchBrowser, screenshot, startServer, waitForView, withPage } from './support.mjs';

let server;
let browser;
let setUp = false;

before(async () => {
  server = await startServer();
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

function localToday() {
  const now = new Date();
  const pad = (n) => String(n).padStart(2, '0');
  return `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
}

// The first call sets the password up (which unlocks); later calls unlock with it.
// The books get their postings and the marked-up account once.
async function unlockWithBooks() {
  if (setUp) {
    await server.invoke('cmd_unlock', { password: PASSWORD });
    return;
  }
  await server.invoke('cmd_set_password', { password: PASSWORD });
  setUp = true;
  const today = localToday();
  const post = (memo, debitId, creditId, amount) =>
    server.invoke('cmd_post_transaction', {
      date: today,
      memo,
      entries: [
        { account_id: debitId, debit_amount: amount, credit_amount: 0, memo: null },
        { account_id: creditId, debit_amount: 0, credit_amount: amount, memo: null },
      ],
    });
  // Default chart: 1 现金, 2 银行存款, 5 信用卡, 8 工资收入, 10 餐饮支出, 12 住房支出.
  await post('工资', 2, 8, 35000);
  await post('', 10, 1, 500);
  const voided = await post('作废的', 10, 1, 99);
  await server.invoke('cmd_void_transaction', { transactionId: voided.id });
  await post('<b>房租</b> & "押金"', 12, 5, 2000);
  await server.invoke('cmd_create_account', {
    code: '5201',
    name: '<img src=x onerror="window.hacked=1"> Rent & Co',
    accountType: 'expense',
    parentId: 12,
  });
}

describe('native run mode', () => {
  test('while the program is locked both views show their load-error blocks', async () => {
    if (setUp) await server.invoke('cmd_lock');
    await withPage(browser, { native: true }, async (page) => {
      await page.goto(server.url);
      await waitForView(page, '.empty-state');
      assert.equal(await page.evaluate(() => isNativeHost), true);
      assert.equal(await page.textContent('#view-container h2'), '仪表盘');
      assert.equal(await page.textContent('#view-container .card .empty-state'), '加载失败');
      assert.equal(await page.locator('.stat-card').count(), 0);

      await page.click('.nav-item:nth-child(2)');
      await page.locator('#view-container > .empty-state').waitFor();
      assert.equal(await page.textContent('#view-container'), '加载失败');
      assert.equal(await page.locator('#view-container .page-header').count(), 0);
    });
  });

  test('once unlocked the dashboard shows the figures and the latest postings', async () => {
    await unlockWithBooks();
    await withPage(browser, { native: true }, async (page) => {
      await page.goto(server.url);
      await waitForView(page, '.stat-card');
      const values = await page.$$eval('.stat-value', (all) => all.map((value) => value.textContent));
      assert.deepEqual(values, ['¥34,500.00', '¥2,000.00', '¥32,500.00', '16', '¥35,000.00', '¥2,500.00']);
      const cards = await page.$$eval('.txn-card', (all) =>
        all.map((card) => [...card.querySelectorAll('.txn-info > div')].map((line) => line.innerHTML)),
      );
      const today = localToday();
      assert.deepEqual(cards, [
        [today, '&lt;b&gt;房租&lt;/b&gt; &amp; "押金"', '住房支出: 借方 ¥2,000.00 | 信用卡: 贷方 ¥2,000.00'],
        [today, '-', '餐饮支出: 借方 ¥500.00 | 现金: 贷方 ¥500.00'],
        [today, '工资', '银行存款: 借方 ¥35,000.00 | 工资收入: 贷方 ¥35,000.00'],
      ]);
      await screenshot(page, 'native-dashboard');
    });
  });

  test('the accounts view shows names as text and marks the parent with children', async () => {
    await unlockWithBooks();
    await withPage(browser, { native: true, viewport: { width: 1200, height: 1100 } }, async (page) => {
      await page.goto(server.url);
      await waitForView(page, '.stat-card');
      await page.click('.nav-item:nth-child(2)');
      await waitForView(page, '.parent-row');
      const rows = await page.$$eval('tbody tr', (all) =>
        all.map((row) => [row.className, row.cells[0].textContent, row.cells[1].textContent, row.cells[3].textContent]),
      );
      assert.equal(rows.length, 16);
      assert.deepEqual(rows.slice(11, 13), [
        ['parent-row', '5200', '住房支出 汇总', '¥2,000.00'],
        ['child-row', '5201', '<img src=x onerror="window.hacked=1"> Rent & Co', '¥0.00'],
      ]);
      assert.deepEqual(rows[4], ['parent-row', '2100', '信用卡', '¥2,000.00']);
      // An account without postings sums to negative zero in the engine; it shows as zero.
      assert.deepEqual(rows[3], ['parent-row', '2000', '应付账款', '¥0.00']);
      assert.deepEqual(rows[0], ['parent-row', '1000', '现金', '¥-500.00']);
      assert.equal(await page.locator('#view-container img').count(), 0);
      assert.equal(await page.evaluate(() => window.hacked), undefined);
      await screenshot(page, 'native-accounts');
    });
  });

  test('a switch to English re-renders the dashboard from the command layer', async () => {
    await unlockWithBooks();
    await withPage(browser, { native: true }, async (page) => {
      await page.goto(server.url);
      await waitForView(page, '.stat-card');
      await page.evaluate(() => I18N.setLang('en'));
      await page.locator('#view-container h2', { hasText: 'Dashboard' }).waitFor();
      await waitForView(page, '.stat-card');
      assert.equal(await page.textContent('.stat-label'), 'Total Assets');
      assert.equal(await page.textContent('.txn-entries'), '住房支出: Debit ¥2,000.00 | 信用卡: Credit ¥2,000.00');
      assert.equal(await page.textContent('.nav-item:nth-child(1) .nav-label'), '仪表盘');
    });
  });
});

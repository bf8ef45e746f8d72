// The page as the desktop window runs it: hostBridge carries every call to the real
// command layer over a real encrypted database in a temporary data folder.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { localDate, PASSWORD, postTransaction, screenshot, useServerAndBrowser, waitForView, withPage } from './support.mjs';

const env = useServerAndBrowser();
let setUp = false;

// The first call sets the password up (which unlocks); later calls unlock with it.
// The books get their postings and the marked-up account once.
async function unlockWithBooks() {
  if (setUp) {
    await env.server.invoke('cmd_unlock', { password: PASSWORD });
    return;
  }
  await env.server.invoke('cmd_set_password', { password: PASSWORD });
  setUp = true;
  const post = (memo, debitId, creditId, amount) => postTransaction(env.server, memo, debitId, creditId, amount);
  // Default chart: 1 现金, 2 银行存款, 5 信用卡, 8 工资收入, 10 餐饮支出, 12 住房支出.
  await post('工资', 2, 8, 35000);
  await post('', 10, 1, 500);
  const voided = await post('作废的', 10, 1, 99);
  await env.server.invoke('cmd_void_transaction', { transactionId: voided.id });
  await post('<b>房租</b> & "押金"', 12, 5, 2000);
  await env.server.invoke('cmd_create_account', {
    code: '5201',
    name: '<img src=x onerror="window.hacked=1"> Rent & Co',
    accountType: 'expense',
    parentId: 12,
  });
}

describe('native run mode', () => {
  test('books locked behind the page\'s back: both views show their load-error blocks', async () => {
    await unlockWithBooks();
    await withPage(env.browser, { native: true }, async (page) => {
      await page.goto(env.server.url);
      await waitForView(page, '.stat-card');
      assert.equal(await page.evaluate(() => isNativeHost), true);
      await env.server.invoke('cmd_lock');

      await page.click('.nav-item:nth-child(1)');
      await waitForView(page, '.empty-state');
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
    await withPage(env.browser, { native: true }, async (page) => {
      await page.goto(env.server.url);
      await waitForView(page, '.stat-card');
      const values = await page.$$eval('.stat-value', (all) => all.map((value) => value.textContent));
      assert.deepEqual(values, ['¥34,500.00', '¥2,000.00', '¥32,500.00', '16', '¥35,000.00', '¥2,500.00']);
      const cards = await page.$$eval('.txn-card', (all) =>
        all.map((card) => [...card.querySelectorAll('.txn-info > div')].map((line) => line.innerHTML)),
      );
      const today = localDate();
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
    await withPage(env.browser, { native: true, viewport: { width: 1200, height: 1100 } }, async (page) => {
      await page.goto(env.server.url);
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
    await withPage(env.browser, { native: true }, async (page) => {
      await page.goto(env.server.url);
      await waitForView(page, '.stat-card');
      await page.evaluate(() => I18N.setLang('en'));
      await page.locator('#view-container h2', { hasText: 'Dashboard' }).waitFor();
      await waitForView(page, '.stat-card');
      assert.equal(await page.textContent('.stat-label'), 'Total Assets');
      assert.equal(await page.textContent('.txn-entries'), '住房支出: Debit ¥2,000.00 | 信用卡: Credit ¥2,000.00');
      assert.equal(await page.textContent('.nav-item:nth-child(1) .nav-label'), '仪表盘');
    });
  });

  test('the account-creation functions reach the command layer through the bridge', async () => {
    await unlockWithBooks();
    await withPage(env.browser, { native: true }, async (page) => {
      await page.goto(env.server.url);
      await waitForView(page, '.stat-card');
      const results = await page.evaluate(async () => {
        const cnBanks = await loadInstitutions('CN', 'state_bank');
        const added = await addCustomInstitution('NZ', '<b>Kiwi</b> Bank', 'KIWI', 'online_platform');
        const list = document.createElement('select');
        list.innerHTML = await getAccountOptions(12);
        return {
          countries: await loadCountries(),
          cnBanks: cnBanks.map((bank) => [bank.country, bank.short_name, bank.category]),
          all: (await loadInstitutions()).length,
          added,
          nz: (await loadInstitutions('NZ')).map((institution) => institution.name),
          code: generateAccountCode('10-01', 'NZ', added, 'savings'),
          options: [...list.options].map((option) => [option.value, option.textContent, option.defaultSelected]),
        };
      });
      assert.deepEqual(results.countries, await env.server.invoke('cmd_get_countries'));
      assert.ok(results.countries.includes('CN'));
      assert.deepEqual(results.countries, [...results.countries].sort());
      assert.deepEqual(results.cnBanks.slice(0, 2), [['CN', 'ICBC', 'state_bank'], ['CN', 'CCB', 'state_bank']]);
      assert.equal(results.cnBanks.length, 6);
      assert.ok(results.all > 140, String(results.all));
      assert.equal(results.added.name, '<b>Kiwi</b> Bank');
      assert.ok(results.nz.includes('<b>Kiwi</b> Bank'));
      assert.equal(results.code, '10-01-NZ-KIWI-02');
      const byValue = Object.fromEntries(results.options.map((option) => [option[0], option]));
      assert.deepEqual(byValue['12'], ['12', '5200 - 住房支出 (汇总)', true]);
      // The child that carries markup in its name follows its parent, as text.
      const parentAt = results.options.indexOf(byValue['12']);
      assert.deepEqual(results.options[parentAt + 1].slice(1), ['\u00a0\u00a05201 - <img src=x onerror="window.hacked=1"> Rent & Co', false]);
      assert.equal(await page.evaluate(() => window.hacked), undefined);
    });
  });
});

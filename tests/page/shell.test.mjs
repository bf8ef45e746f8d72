// The page shell in a plain browser (no hostBridge, the sample backend answers):
// start-up, navigation, toasts, the policy and the shared helpers.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { activeItems, loadDashboard, openPage, useServerAndBrowser, viewLocator, waitForView, withPage } from './support.mjs';

const env = useServerAndBrowser();

async function navState(page) {
  return page.$$eval('.nav-item', (items) =>
    items.map((item) => ({
      label: item.querySelector('.nav-label').textContent,
      active: item.classList.contains('active'),
      current: item.getAttribute('aria-current'),
    })),
  );
}

describe('start-up and navigation', () => {
  test('starts in Chinese with the dashboard shown and its item marked', async () => {
    await withPage(env.browser, {}, async (page) => {
      await loadDashboard(page, env.server.url);
      assert.equal(await page.getAttribute('html', 'lang'), 'zh-CN');
      assert.deepEqual(await navState(page), [
        { label: '仪表盘', active: true, current: 'page' },
        { label: '账户', active: false, current: null },
        { label: '交易记录', active: false, current: null },
        { label: '报表', active: false, current: null },
        { label: '安全设置', active: false, current: null },
      ]);
      assert.equal(await page.textContent('.sidebar-footer p'), '佩洛林软件有限公司');
      assert.equal(await page.textContent('#view-container h2'), '仪表盘');
      assert.equal(await page.evaluate(() => isNativeHost), false);
      // A plain env.browser has no lock.
      assert.equal(await page.evaluate(() => lockScreen), null);
    });
  });

  test('a click marks its item; a view without a render shows the load-error block', async () => {
    await withPage(env.browser, {}, async (page) => {
      await loadDashboard(page, env.server.url);
      await page.click('.nav-item:nth-child(2)');
      await waitForView(page, '.parent-row');
      assert.deepEqual(await activeItems(page), [1]);
      // aria-current stays where the markup put it.
      assert.equal(await page.getAttribute('.nav-item:nth-child(1)', 'aria-current'), 'page');

      await page.evaluate(() => showView('no-such-view'));
      assert.equal(await page.textContent('#view-container'), '加载失败');
      assert.equal(await page.locator('#view-container > .empty-state').count(), 1);
      assert.deepEqual(await activeItems(page), []);
      assert.equal(await page.evaluate(() => currentView), 'no-such-view');
      await page.evaluate(() => I18N.setLang('en'));
      assert.equal(await page.textContent('#view-container'), 'Load Failed');

      await page.evaluate(() => showView('new-transaction'));
      assert.deepEqual(await activeItems(page), []);
      assert.equal(await page.evaluate(() => currentView), 'new-transaction');
    });
  });

  test("the dashboard's view-all button leads to the transactions item", async () => {
    await withPage(env.browser, {}, async (page) => {
      await loadDashboard(page, env.server.url);
      await page.click('.card-header .btn');
      assert.equal(await page.evaluate(() => currentView), 'transactions');
      assert.deepEqual(await activeItems(page), [2]);
    });
  });

  test('a render overtaken by a later view writes nothing', async () => {
    await withPage(env.browser, {}, async (page) => {
      await page.clock.install();
      await loadDashboard(page, env.server.url);
      await page.clock.pauseAt(Date.now() + 60_000);
      // The dashboard's sample answer comes 50 ms before the accounts answer, so a
      // stale write would land while the accounts view waits.
      await page.click('.nav-item:nth-child(1)');
      await page.clock.runFor(50);
      await page.click('.nav-item:nth-child(2)');
      await page.clock.runFor(60);
      assert.equal(await page.locator('.stat-card').count(), 0);
      assert.equal(await page.locator('#view-container .skeleton').count() > 0, true);
      await page.clock.runFor(60);
      await waitForView(page, '.parent-row');
      assert.equal(await page.locator('.stat-card').count(), 0);
      assert.deepEqual(await activeItems(page), [1]);
    });
  });
});

// Answers the lock-state calls at once, as for unlocked books, and holds every other call
// until the test answers it. nextCall() resolves with the next held call.
async function holdCalls(page) {
  const held = [];
  const waiting = [];
  const json = (value) => ({ contentType: 'application/json', body: JSON.stringify(value) });
  await page.route('**/invoke/*', (route) => {
    const cmd = new URL(route.request().url()).pathname.split('/').pop();
    if (cmd === 'cmd_has_setup' || cmd === 'cmd_is_unlocked') return route.fulfill(json(true));
    const call = { cmd, answer: (value) => route.fulfill(json(value)) };
    if (waiting.length) waiting.shift()(call);
    else held.push(call);
  });
  return () => (held.length ? Promise.resolve(held.shift()) : new Promise((resolve) => waiting.push(resolve)));
}

describe('finished views', () => {
  const account = { id: 1, code: '1000', name: '现金', type: 'asset', parent_id: null, balance: 12.5 };
  const ANSWERS = {
    cmd_get_dashboard: {
      total_assets: 12.5,
      total_liabilities: 0,
      net_worth: 12.5,
      income_this_month: 0,
      expense_this_month: 0,
      recent_transactions: [],
      account_count: 1,
    },
    cmd_get_accounts: [account],
    cmd_get_transactions: [
      { id: 7, date: '2026-12-16', memo: '午饭', is_voided: false, entries: [{ id: 1, account_id: 1, account_name: '现金', debit_amount: 0, credit_amount: 12.5, memo: null }] },
    ],
    cmd_get_income_summary: { income_accounts: [], expense_accounts: [], net_income: 0 },
    cmd_get_balance_sheet: { asset_accounts: [{ account, balance: 12.5 }], liability_accounts: [], equity_accounts: [] },
    cmd_get_trial_balance: [{ account_code: '1000', account_name: '现金', account_type: 'asset', debit_balance: 12.5, credit_balance: 0 }],
  };

  test('a view counts as shown only once its render has finished, never while its placeholders or the view before it stand', async () => {
    // Each view after the dashboard, the calls its render makes in turn, and what only
    // its finished state shows.
    const steps = [
      ['accounts', ['cmd_get_accounts'], '.parent-row'],
      ['transactions', ['cmd_get_transactions'], '[data-transaction-id="7"]'],
      ['new-transaction', ['cmd_get_accounts'], '#entries-container'],
      ['reports', ['cmd_get_income_summary', 'cmd_get_balance_sheet', 'cmd_get_trial_balance'], '#report-chart'],
      ['settings', [], '#enc-password'],
      ['dashboard', ['cmd_get_dashboard'], '.stat-card'],
    ];
    await withPage(env.browser, { native: true }, async (page) => {
      const nextCall = await holdCalls(page);
      await page.goto(env.server.url);
      (await nextCall()).answer(ANSWERS.cmd_get_dashboard);
      await waitForView(page, '.stat-card');
      for (const [view, calls, ready] of steps) {
        await page.evaluate((name) => showView(name), view);
        for (const cmd of calls) {
          const call = await nextCall();
          assert.equal(call.cmd, cmd, view);
          // The render waits for this answer: nothing in the container is a finished view.
          assert.equal(await viewLocator(page, '*').count(), 0, `${view} waiting for ${cmd}`);
          call.answer(ANSWERS[cmd]);
        }
        await waitForView(page, ready);
        assert.equal(await page.evaluate(() => currentView), view);
      }
    });
  });
});

describe('toasts and the content security policy', () => {
  test('toasts stack and each leaves 3.3 seconds after it was shown', async () => {
    await withPage(env.browser, {}, async (page) => {
      await page.clock.install();
      await loadDashboard(page, env.server.url);
      await page.clock.pauseAt(Date.now() + 60_000);
      const toasts = () => page.$$eval('.toast', (all) => all.map((toast) => [toast.className, toast.textContent, toast.style.opacity]));
      await page.evaluate(() => showToast('<b>first</b>', 'success'));
      await page.clock.runFor(1000);
      await page.evaluate(() => showToast('second', 'error'));
      await page.evaluate(() => showToast('third'));
      assert.deepEqual(await toasts(), [
        ['toast success', '<b>first</b>', ''],
        ['toast error', 'second', ''],
        ['toast info', 'third', ''],
      ]);
      assert.equal(await page.locator('#toast-container > .toast').count(), 3);
      await page.clock.runFor(2000);
      assert.deepEqual((await toasts())[0], ['toast success', '<b>first</b>', '0']);
      await page.clock.runFor(300);
      assert.deepEqual((await toasts()).map((toast) => toast[1]), ['second', 'third']);
      await page.clock.runFor(1000);
      assert.deepEqual(await toasts(), []);
    });
  });

  test('the served page files carry the policy and no inline event handler', async () => {
    const files = ['index.html', 'js/theme.js', 'js/i18n.js', 'js/app.js', 'js/dashboard.js', 'js/transactions.js', 'js/reports.js'];
    for (const file of files) {
      const response = await fetch(env.server.url + file);
      assert.equal(response.status, 200, file);
      assert.doesNotMatch(await response.text(), /\son[a-z]+\s*=/i, file);
    }
    const html = await (await fetch(env.server.url)).text();
    const policy = /<meta http-equiv="Content-Security-Policy" content="([^"]*)">/.exec(html);
    assert.deepEqual(policy?.[1].split('; '), [
      "default-src 'self'",
      "style-src 'self' 'unsafe-inline'",
      "script-src 'self'",
      "img-src 'self' data:",
      "font-src 'self'",
      "connect-src 'self'",
    ]);
  });

  test('the policy is in force: an inline handler is refused and reported', async () => {
    const session = await openPage(env.browser, {});
    try {
      const { page } = session;
      await loadDashboard(page, env.server.url);
      // The report comes after the refusal, so once it is here the handler has had its chance.
      const { directive, ran } = await page.evaluate(async () => {
        const reported = new Promise((resolve) => document.addEventListener('securitypolicyviolation', resolve, { once: true }));
        const button = document.createElement('button');
        button.setAttribute('onclick', 'window.inlineRan = true');
        document.body.append(button);
        button.click();
        return { directive: (await reported).violatedDirective, ran: window.inlineRan === true };
      });
      assert.deepEqual({ directive, ran }, { directive: 'script-src-attr', ran: false });
      const problems = await session.problems();
      assert.ok(problems.some((problem) => /^policy: script-src-attr/.test(problem)), problems.join('\n'));
      assert.ok(problems.includes('inline handler: <button onclick>'), problems.join('\n'));
    } finally {
      await session.close();
    }
  });
});

describe('shared helpers', () => {
  test('texts fill their placeholders; the helpers format and escape', async () => {
    await withPage(env.browser, {}, async (page) => {
      await loadDashboard(page, env.server.url);
      const results = await page.evaluate(() => [
        t('reports.subtitle', '2026-05-01', '2026-05-31'),
        t('reports.subtitle', '', '2026-05-31'),
        t('transactions.balanceIndicator', 'a', 'b'),
        t('no.such.key', 'x'),
        escapeHTML(0),
        escapeHTML(null),
        escapeHTML(''),
        escapeHTML(`<a href="x">Tom & Jerry's</a>`),
        formatCurrency(1234.5),
        formatCurrency(-1234.5),
        formatCurrency(-0),
        formatCurrency(-0.001),
        formatDate('2026-05-01 12:30:00'),
        formatDate(''),
        /^\d{4}-\d{2}-\d{2}$/.test(todayStr()),
        currentMonthStart() === todayStr().slice(0, 8) + '01',
      ]);
      assert.deepEqual(results, [
        '期间: 2026-05-01 至 2026-05-31',
        '期间:  至 2026-05-31',
        '借方: a | 贷方: b | 差额: {2}',
        'no.such.key',
        '',
        '',
        '',
        '&lt;a href=&quot;x&quot;&gt;Tom &amp; Jerry&#39;s&lt;/a&gt;',
        '¥1,234.50',
        '¥-1,234.50',
        '¥0.00',
        '¥0.00',
        '2026-05-01',
        '-',
        true,
        true,
      ]);
    });
  });
});

describe('account-creation functions without the shell', () => {
  test('answer their fallbacks without a call, and give sub-types, codes and account options', async () => {
    await withPage(env.browser, {}, async (page) => {
      await loadDashboard(page, env.server.url);
      const results = await page.evaluate(async () => {
        const asked = [];
        const original = simulateBackend;
        simulateBackend = (cmd, args) => {
          asked.push(cmd);
          return original(cmd, args);
        };
        const fallbacks = [await loadCountries(), await loadInstitutions('CN', 'state_bank'), await addCustomInstitution('CN', 'x', 'X', 'state_bank')];
        const noCalls = asked.slice();
        const parse = (markup, selected) => {
          const list = document.createElement('select');
          list.innerHTML = markup;
          return [[...list.options].map((option) => [option.value, option.textContent, option.defaultSelected]), selected];
        };
        return {
          fallbacks,
          noCalls,
          lists: Object.fromEntries(['10-01', '10-02', '10-03', '20-01', '20-07', '10-04', ''].map((code) => [code, getAccountSubtypes(code)])),
          missing: getAccountSubtypes(),
          codes: [
            generateAccountCode('10-01', 'CN', { short_name: 'S' }, 'savings'),
            generateAccountCode('10-02', 'US', undefined, 'bond'),
            generateAccountCode('20-01', 'HK', { short_name: null }, 'mortgage'),
            generateAccountCode('10-03', 'SG', { short_name: 'AIA' }, 'no_such_subtype'),
          ],
          positionCodes: ['10-01', '10-02', '10-03', '20-09'].map((code) => getAccountSubtypes(code).map((subtype) => SUBTYPE_CODES[subtype.value])),
          selected: parse(await getAccountOptions(13)),
          asText: parse(await getAccountOptions('13')),
          countries: Object.entries(COUNTRY_DISPLAY),
        };
      });
      assert.deepEqual(results.fallbacks, [['CN', 'US', 'CA', 'GB', 'AU', 'HK', 'SG', 'JP'], [], null]);
      assert.deepEqual(results.noCalls, []);
      assert.deepEqual(results.lists['10-01'], [
        { value: 'checking', zh: '活期账户', en: 'Checking' },
        { value: 'savings', zh: '储蓄账户', en: 'Savings' },
        { value: 'time_deposit', zh: '定期存款', en: 'Time Deposit' },
        { value: 'cd', zh: '大额存单', en: 'CD' },
        { value: 'wealth_mgmt', zh: '理财产品', en: 'Wealth Management' },
        { value: 'other_bank', zh: '其他', en: 'Other' },
      ]);
      assert.deepEqual(results.lists['10-02'].map((subtype) => subtype.value), ['stock', 'mutual_fund', 'bond', 'option_futures', 'other_security']);
      assert.deepEqual(results.lists['10-03'].map((subtype) => subtype.en), ['Life Insurance', 'Annuity', 'Unit-Linked', 'Other']);
      assert.deepEqual(results.lists['20-07'], results.lists['20-01']);
      assert.deepEqual(results.lists['20-07'].map((subtype) => subtype.zh), ['住房按揭贷款', '汽车贷款', '助学贷款', '创业贷款', '信用卡', '其他贷款']);
      assert.deepEqual([results.lists['10-04'], results.lists[''], results.missing], [[], [], []]);
      assert.deepEqual(results.codes, ['10-01-CN-S-02', '10-02-US-CUST-03', '20-01-HK-CUST-01', '10-03-SG-AIA-99']);
      // The first five of a list count 01 to 05, the closing "other" 99.
      assert.deepEqual(results.positionCodes, [
        ['01', '02', '03', '04', '05', '99'],
        ['01', '02', '03', '04', '99'],
        ['01', '02', '03', '99'],
        ['01', '02', '03', '04', '05', '99'],
      ]);
      const [options] = results.selected;
      assert.equal(options.length, 24);
      assert.deepEqual(options.slice(11, 14), [
        ['12', '5100 - Children Expenses (汇总)', false],
        ['13', '\u00a0\u00a05101 - Children Meals', true],
        ['14', '\u00a0\u00a05102 - Children Tuition', false],
      ]);
      assert.deepEqual(options[0], ['1', '1000 - Cash', false]);
      assert.equal(results.asText[0].filter((option) => option[2]).length, 0);
      assert.deepEqual(results.countries.slice(0, 2), [['CN', '🇨🇳 中国大陆'], ['HK', '🇭🇰 香港特区']]);
      assert.deepEqual(results.countries.map(([code]) => code), ['CN', 'HK', 'MO', 'TW', 'US', 'CA', 'GB', 'AU', 'SG', 'JP', 'KR', 'NZ', 'IE']);
    });
  });
});

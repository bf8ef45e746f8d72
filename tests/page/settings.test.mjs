// The settings view: its four groups, the page's password date test, the set-up form's
// checks, and a first set-up over the real command layer from the English view.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { loadDashboard, PASSWORD, recordCalls, toastTexts, useServerAndBrowser, viewLocator, waitForView, withPage } from './support.mjs';

const env = useServerAndBrowser();

async function openSettings(page) {
  await loadDashboard(page, env.server.url);
  await page.click('.nav-item:nth-child(5)');
  await waitForView(page, '#enc-password');
}

// Sets a field's value without typing, as a paste that skipped the digit filter would.
function setValue(page, selector, value) {
  return page.$eval(selector, (field, text) => {
    field.value = text;
  }, value);
}

async function lastToast(page) {
  return (await toastTexts(page)).at(-1);
}

describe('the settings view on the sample backend', () => {
  test('shows the form, the marked language and theme buttons and the system information', async () => {
    await withPage(env.browser, { viewport: { width: 1200, height: 1300 } }, async (page) => {
      await openSettings(page);
      assert.deepEqual(await page.$$eval('.nav-item.active .nav-label', (items) => items.map((item) => item.textContent)), ['安全设置']);
      assert.deepEqual(
        await page.$$eval('.setting-group', (groups) => groups.map((group) => [group.querySelector('h3').textContent, group.getAttribute('style')])),
        [
          ['数据加密', null],
          ['界面语言', 'border-top:1px solid var(--border);padding-top:20px'],
          ['配色主题', 'border-top:1px solid var(--border);padding-top:20px'],
          ['系统信息', 'border-top:1px solid var(--border);padding-top:20px'],
        ],
      );
      assert.deepEqual(
        await page.$eval('#enc-password', (field) => [field.type, field.placeholder, field.maxLength, field.inputMode]),
        ['password', '19880315', 8, 'numeric'],
      );
      assert.deepEqual(await page.$$eval('#enc-sq option', (options) => options.map((option) => [option.value, option.textContent])), [
        ['', '请选择安全问题...'],
        ['您母亲的名字是？', '您母亲的名字是？'],
        ['您父亲的名字是？', '您父亲的名字是？'],
        ['您小学的名称是？', '您小学的名称是？'],
        ['您最喜欢的颜色是？', '您最喜欢的颜色是？'],
        ['您第一只宠物的名字是？', '您第一只宠物的名字是？'],
        ['您出生的城市是？', '您出生的城市是？'],
      ]);
      const languages = () => page.$$eval('[data-lang]', (buttons) => buttons.map((button) => [button.textContent, button.className]));
      assert.deepEqual(await languages(), [
        ['中文', 'btn btn-primary'],
        ['English', 'btn btn-secondary'],
      ]);
      const themes = () =>
        page.$$eval('.theme-btn', (buttons) => buttons.map((button) => [button.textContent, button.className, button.firstElementChild.style.background]));
      assert.deepEqual(await themes(), [
        ['午夜靛蓝', 'theme-btn active', 'rgb(99, 102, 241)'],
        ['玛瑙金', 'theme-btn', 'rgb(245, 158, 11)'],
        ['紫晶皇权', 'theme-btn', 'rgb(168, 85, 247)'],
        ['深洋蓝白', 'theme-btn', 'rgb(56, 189, 248)'],
        ['翡翠暗夜', 'theme-btn', 'rgb(34, 197, 94)'],
      ]);
      assert.deepEqual(await page.$$eval('.data-table tr', (rows) => rows.map((row) => [...row.cells].map((cell) => cell.textContent))), [
        ['应用名称', 'Tarnwick'],
        ['版本', 'v1.0.2'],
        ['技术栈', 'GTK 3 / WebKitGTK + C++23 + SQLCipher 4'],
        ['加密算法', 'AES-256-GCM + PBKDF2'],
        ['运行模式', '浏览器独立模式'],
      ]);

      await page.click('.theme-btn:nth-child(2)');
      assert.equal(await page.getAttribute('html', 'data-theme'), 'onyx-gold');
      assert.equal(await page.evaluate(() => localStorage.getItem('tnk_theme')), 'onyx-gold');
      assert.deepEqual((await themes()).map((theme) => theme[1]), ['theme-btn', 'theme-btn active', 'theme-btn', 'theme-btn', 'theme-btn']);

      // Pressing a language re-renders the view, so the form starts empty again.
      await page.fill('#enc-sa', 'typed');
      await page.click('[data-lang="en"]');
      await page.locator('#view-container h2', { hasText: 'Security Settings' }).waitFor();
      assert.deepEqual(await languages(), [
        ['中文', 'btn btn-secondary'],
        ['English', 'btn btn-primary'],
      ]);
      assert.equal((await themes())[1][0], 'Onyx Gold');
      assert.equal(await page.inputValue('#enc-sa'), '');
      assert.equal(await page.textContent('#enc-sq option:nth-child(2)'), "What is your mother's name?");
    });
  });

  test('the page takes real dates from 1900 to today; the form keeps digits and checks in turn', async () => {
    await withPage(env.browser, {}, async (page) => {
      await page.clock.setFixedTime(new Date('2024-03-15T10:00:00'));
      await openSettings(page);
      const cases = [
        ['20240315', true],
        ['20240316', false],
        ['20240229', true],
        ['20230229', false],
        ['19000229', false],
        ['20240431', false],
        ['19000101', true],
        ['18991231', false],
        ['21001231', false],
        ['20241301', false],
        ['20240100', false],
        ['2024-3-1', false],
        ['2024031', false],
        ['202403150', false],
        ['', false],
        ['２０２４０３１５', false],
      ];
      const results = await page.evaluate((all) => all.map(([text]) => isValidYYYYMMDD(text)), cases);
      assert.deepEqual(results, cases.map(([, valid]) => valid));

      await page.locator('#enc-password').pressSequentially('a1b2-3');
      assert.equal(await page.inputValue('#enc-password'), '123');
      await page.fill('#enc-confirm', '２0x0');
      assert.equal(await page.inputValue('#enc-confirm'), '00');

      // A bad date is reported before the mismatch, and the field shows what was checked.
      await setValue(page, '#enc-password', '2023/02/29');
      await page.click('#set-encryption-btn');
      assert.deepEqual(await lastToast(page), ['toast error', '密码格式错误，请输入有效的年月日（如 19880315）']);
      assert.equal(await page.inputValue('#enc-password'), '20230229');
      await setValue(page, '#enc-password', '20240316');
      await page.click('#set-encryption-btn');
      assert.deepEqual(await lastToast(page), ['toast error', '密码格式错误，请输入有效的年月日（如 19880315）']);

      await setValue(page, '#enc-password', '20240315');
      await setValue(page, '#enc-confirm', '2024-03-14');
      await page.click('#set-encryption-btn');
      assert.deepEqual(await lastToast(page), ['toast error', '两次密码输入不一致']);
      assert.equal(await page.inputValue('#enc-confirm'), '20240314');

      await page.fill('#enc-confirm', '20240315');
      await page.click('#set-encryption-btn');
      assert.deepEqual(await lastToast(page), ['toast error', '请选择安全问题并输入答案']);
      await page.selectOption('#enc-sq', '您出生的城市是？');
      await page.fill('#enc-sa', '   ');
      await page.click('#set-encryption-btn');
      assert.deepEqual(await lastToast(page), ['toast error', '请选择安全问题并输入答案']);
      assert.equal(await page.innerHTML('#crypto-result'), '');

      // The sample backend takes every set-up; a second success leaves one line.
      await page.fill('#enc-sa', 'Lanzhou');
      for (let i = 0; i < 2; i++) {
        await page.click('#set-encryption-btn');
        await page.locator('#crypto-result p').waitFor();
        await page.locator('#set-encryption-btn:enabled').waitFor();
      }
      assert.equal(await page.innerHTML('#crypto-result'), '<p style="color:var(--positive);font-weight:600">加密密码已设置成功</p>');
      assert.deepEqual(await lastToast(page), ['toast success', '加密设置成功']);
      assert.equal(await page.inputValue('#enc-sa'), 'Lanzhou');
    });
  });
});

describe('the focus when the settings are drawn again', () => {
  // The focused element, as the view's markup names it.
  function focused(page) {
    return page.evaluate(() => {
      const element = document.activeElement;
      return element.dataset.themeId ?? element.dataset.lang ?? (element.id || element.localName);
    });
  }

  test('a theme or a language chosen by Space or Return keeps the focus on its button, one Tab from the next', async () => {
    await withPage(env.browser, {}, async (page) => {
      await openSettings(page);
      await page.focus('[data-theme-id="onyx-gold"]');
      // Each key on the button that has the focus; the view is drawn again each time.
      for (const [key, theme] of [
        ['Space', 'onyx-gold'],
        ['Enter', 'royal-amethyst'],
        ['Space', 'deep-ocean'],
      ]) {
        await page.keyboard.press(key);
        await waitForView(page, `.theme-btn.active[data-theme-id="${theme}"]`);
        assert.equal(await page.getAttribute('html', 'data-theme'), theme);
        assert.equal(await focused(page), theme, `${key} on ${theme}`);
        await page.keyboard.press('Tab');
      }

      await page.focus('[data-lang="en"]');
      for (const [key, lang, step, title] of [
        ['Enter', 'en', 'Shift+Tab', 'Security Settings'],
        ['Space', 'zh', 'Tab', '安全设置'],
        ['Space', 'en', 'Shift+Tab', 'Security Settings'],
        ['Enter', 'zh', 'Tab', '安全设置'],
      ]) {
        await page.keyboard.press(key);
        await viewLocator(page, 'h2').filter({ hasText: title }).waitFor();
        assert.equal(await focused(page), lang, `${key} on ${lang}`);
        await page.keyboard.press(step);
      }
    });
  });

  test('setting the password by its button leaves the focus there', async () => {
    await withPage(env.browser, {}, async (page) => {
      await openSettings(page);
      await page.fill('#enc-password', PASSWORD);
      await page.fill('#enc-confirm', PASSWORD);
      await page.selectOption('#enc-sq', '您出生的城市是？');
      await page.fill('#enc-sa', 'Lanzhou');
      for (const key of ['Space', 'Enter']) {
        await page.evaluate(() => document.getElementById('crypto-result').replaceChildren());
        await page.focus('#set-encryption-btn');
        await page.keyboard.press(key);
        await page.locator('#crypto-result p').waitFor();
        await page.locator('#set-encryption-btn:enabled').waitFor();
        assert.equal(await focused(page), 'set-encryption-btn', key);
      }
    });
  });
});

describe('a first set-up over the command layer', () => {
  test('from the English first-run screen: the question goes in Chinese, the answer trimmed', async () => {
    await withPage(env.browser, { native: true }, async (page) => {
      const sent = recordCalls(page, 'cmd_set_password');
      await page.goto(env.server.url);
      await page.evaluate(() => localStorage.setItem('tnk_language', 'en'));
      await page.reload();
      await waitForView(page, '#first-run-btn');
      await page.click('#first-run-btn');
      await waitForView(page, '#enc-password');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'enc-password');
      assert.equal(await page.textContent('.data-table tr:last-child td:last-child'), 'WebKitGTK Native');

      await page.fill('#enc-password', PASSWORD);
      await page.fill('#enc-confirm', PASSWORD);
      await page.selectOption('#enc-sq', { label: 'What was the name of your first pet?' });
      await page.fill('#enc-sa', '  Rex  ');
      await page.click('#set-encryption-btn');
      await page.locator('#crypto-result p').waitFor();
      assert.equal(await page.textContent('#crypto-result'), 'Encryption password set successfully');
      assert.deepEqual(await lastToast(page), ['toast success', 'Encryption set successfully']);
      assert.deepEqual(sent, [{ password: PASSWORD, securityQuestion: '您第一只宠物的名字是？', securityAnswer: 'Rex' }]);
      assert.equal(await env.server.invoke('cmd_get_security_question'), '您第一只宠物的名字是？');
      assert.equal(await env.server.invoke('cmd_forgot_password_verify', { securityAnswer: 'Rex' }), '您第一只宠物的名字是？');
      assert.equal(await env.server.invoke('cmd_is_unlocked'), true);

      // A refused set-up afterwards keeps the earlier success line and shows only the page's text.
      await page.route('**/invoke/cmd_set_password', (route) =>
        route.fulfill({ status: 400, contentType: 'application/json', body: '"密码日期无效"' }),
      );
      await page.click('#set-encryption-btn');
      await page.locator('.toast.error').waitFor();
      assert.deepEqual(await lastToast(page), ['toast error', 'Failed to set encryption']);
      assert.equal(await page.textContent('#crypto-result'), 'Encryption password set successfully');

      // One whose password is in force though the books did not open says so, in the page's words.
      await page.unroute('**/invoke/cmd_set_password');
      await page.route('**/invoke/cmd_set_password', (route) =>
        route.fulfill({
          status: 400,
          contentType: 'application/json',
          body: JSON.stringify('密码已设置，但加密数据库未能打开: 替换数据库文件失败: Input/output error (os error 5)'),
        }),
      );
      await page.click('#set-encryption-btn');
      await page.locator('.toast.error', { hasText: 'The password is set' }).waitFor();
      assert.deepEqual(await lastToast(page), [
        'toast error',
        'The password is set, but the books could not be opened. Restart Tarnwick and unlock with the new password.',
      ]);

      // The books are open now: the dashboard shows instead of the first-run screen.
      await page.click('.nav-item:nth-child(1)');
      await waitForView(page, '.stat-card');
      assert.equal(await page.textContent('#view-container h2'), 'Dashboard');
    });
  });
});

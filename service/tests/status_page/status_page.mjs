// The status page in Debian's chromium, headless: before the token it shows no data; a wrong
// token is refused; the right one shows the receipt printed before, its lines, its outcome and
// its picture; every data request carries the token; a reload keeps the tab logged in; logging
// out forgets it. Screenshots go to OUT as PNG.
//   node status_page.mjs URL TOKEN KEY OUT
import puppeteer from "puppeteer-core";

const [url, token, key, out] = process.argv.slice(2);
let failed = 0;
function check(name, ok, detail = "") {
  console.log(`${ok ? "ok  " : "FAIL"} ${name}${detail ? ": " + detail : ""}`);
  if (!ok) failed++;
}

const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
  headless: true,
  // The test runs as root in CI: chromium refuses its sandbox there.
  args: ["--no-sandbox", "--disable-gpu", "--lang=ru-RU"],
  defaultViewport: { width: 1200, height: 900 },
});
try {
  const page = await browser.newPage();
  const dataRequests = [];
  page.on("request", (r) => {
    const path = new URL(r.url()).pathname;
    if (path.startsWith("/v1/")) dataRequests.push({ path, auth: r.headers()["authorization"] || "" });
  });
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));

  await page.goto(url, { waitUntil: "load" });
  await page.waitForSelector("#login:not([hidden])", { timeout: 10000 });
  check("before the token: the token form and no data", await page.$eval("#main", (m) => m.hidden) &&
        dataRequests.length === 0, `${dataRequests.length} data requests`);
  await page.screenshot({ path: `${out}/status-page-login.png` });

  await page.type("#token", "0".repeat(64));
  await page.click("#login button[type=submit]");
  await page.waitForFunction(() => document.querySelector("#loginError").textContent !== "", { timeout: 10000 });
  check("a wrong token: refused, and the form again",
        (await page.$eval("#loginError", (e) => e.textContent)) === "Токен не подошёл." &&
        (await page.$$("article.receipt")).length === 0);

  dataRequests.length = 0;
  await page.type("#token", token);
  await page.click("#login button[type=submit]");
  const card = `article.receipt[data-key="${key}"]`;
  await page.waitForSelector(card, { timeout: 15000 });
  await page.waitForFunction((c) => { const i = document.querySelector(c + " img"); return i && i.complete && i.naturalWidth > 0; },
                             { timeout: 15000 }, card);
  const shown = await page.$eval(card, (c) => ({
    outcome: c.querySelector(".outcome").textContent,
    text: c.querySelector("p").textContent,
    lines: [...c.querySelectorAll("table.lines tr")].slice(1).map((r) => [...r.cells].map((d) => d.textContent)),
    picture: [c.querySelector("img").naturalWidth, c.querySelector("img").naturalHeight],
    trace: c.querySelector("details.trace pre").textContent,
  }));
  check("the receipt is shown printed with its number", shown.outcome === "напечатан" && /чек № \d+/.test(shown.text), shown.text);
  check("its lines as sent", JSON.stringify(shown.lines) === JSON.stringify([
    ["Молоко 3,2% 1 л", "45.90", "1", "2"], ["Хлеб бородинский", "19.99", "2", "1"]]), JSON.stringify(shown.lines));
  check("its picture is drawn", shown.picture[0] > 100 && shown.picture[1] > 100, shown.picture.join("x"));
  check("its trace lines", shown.trace.includes("Начало печати чека"), `${shown.trace.split("\n").length} lines`);
  const register = await page.$eval("#registerState", (d) => d.textContent);
  check("the register's state", register.includes("открыт") && register.includes("ЗТВ"), register);
  check("the token is kept for the tab", (await page.evaluate(() => sessionStorage.getItem("ztvServiceToken"))) === token);
  await page.click("#ask");
  await page.waitForFunction(() => document.querySelector("#registerInfo").textContent.includes("Заводской номер"), { timeout: 15000 });
  check("the register asked on request", (await page.$eval("#registerInfo", (d) => d.textContent)).includes("12345678"));
  await page.screenshot({ path: `${out}/status-page.png`, fullPage: true });
  const paths = [...new Set(dataRequests.map((r) => r.path))].sort();
  check("every data request carries the token", dataRequests.length > 0 && dataRequests.every((r) => r.auth === "Bearer " + token),
        paths.join(" "));

  await page.reload({ waitUntil: "load" });
  await page.waitForSelector(card, { timeout: 15000 });
  check("a reload keeps the tab logged in", await page.$eval("#login", (f) => f.hidden));
  await page.click("#logout");
  check("logging out forgets the token and the data",
        (await page.evaluate(() => sessionStorage.getItem("ztvServiceToken"))) === null &&
        (await page.$$("article.receipt")).length === 0 && !(await page.$eval("#login", (f) => f.hidden)));
  check("no script errors", errors.length === 0, errors.join("; "));
} catch (e) {
  check("the page behaved", false, String(e));
} finally {
  await browser.close();
}
console.log(failed ? `${failed} failed` : "all passed");
process.exit(failed ? 1 : 0);

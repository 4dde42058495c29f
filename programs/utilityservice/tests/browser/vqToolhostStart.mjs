// What the utility service's browser tests share: the program started as a
// new user starts it (a fresh HOME below Folder, a free loopback port),
// with the admin password and the sign-in address it prints.

import { spawn } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import path from "node:path";

export function freePort() {
  return new Promise((resolve) => {
    const probe = net.createServer().listen(0, "127.0.0.1", () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

// Starts Program; answers { child, password, address, base, output(), stop() }:
// output() is what the program has printed so far, for a failure's message.
export async function startToolhost(Program, Folder) {
  const home = path.join(Folder, "home");
  fs.mkdirSync(home, { recursive: true });
  const port = await freePort();
  const child = spawn(Program, [`port=${port}`, "-start"], { cwd: home, env: { ...process.env, HOME: home } });
  let output = "";
  child.stdout.setEncoding("utf8");
  child.stdout.on("data", (text) => (output += text));
  child.stderr.on("data", (text) => (output += text));
  const waitFor = (pattern, ms = 60000) =>
    new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error("no " + pattern + " in:\n" + output)), ms);
      const check = () => {
        const match = output.match(pattern);
        if (!match) return;
        clearTimeout(timer);
        child.stdout.off("data", check);
        resolve(match);
      };
      child.stdout.on("data", check);
      check();
    });
  const password = (await waitFor(/the password of admin is: (\S+)/))[1];
  const address = (await waitFor(/Sign in at (\S+)/))[1];
  const stop = async () => {
    child.stdin.end("Exit\n");
    await new Promise((resolve) => child.on("exit", resolve));
  };
  return { child, password, address, base: new URL(address).origin, output: () => output, stop };
}

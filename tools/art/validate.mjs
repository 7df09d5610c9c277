// Runs the Khronos glTF validator over every model in a folder (default: assets/models) and fails
// when any file reports an error. Needs the npm package gltf-validator (tools/art/validate.sh
// installs it into build/art-validator).
import fs from "node:fs";
import path from "node:path";
import { createRequire } from "node:module";

const require = createRequire(process.env.GLTF_VALIDATOR_DIR + "/");
const validator = require("gltf-validator");

const dir = process.argv[2] || "assets/models";
const files = fs.readdirSync(dir).filter((f) => f.endsWith(".glb")).sort();
let failed = 0;
for (const f of files) {
  const bytes = new Uint8Array(fs.readFileSync(path.join(dir, f)));
  const report = await validator.validateBytes(bytes, { maxIssues: 20 });
  const { numErrors, numWarnings } = report.issues;
  const status = numErrors > 0 ? "FAIL" : "ok";
  console.log(`${status} ${f}: ${numErrors} errors, ${numWarnings} warnings`);
  if (numErrors > 0) {
    failed++;
    for (const m of report.issues.messages)
      if (m.severity === 0) console.log(`  ${m.code} at ${m.pointer}: ${m.message}`);
  }
}
if (files.length === 0) console.log(`no models in ${dir}`);
process.exit(failed > 0 ? 1 : 0);

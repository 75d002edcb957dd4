// node parse_envelopes.js CORE_FOLDER FILE...: parses each file with the crash-report service's own
// envelope parser and prints one JSON line per file: the header's event_id, then per item its type,
// its declared length and the parsed payload's event_id and level.
const core = require(process.argv[2] + "/node_modules/@sentry/core");
const fs = require("fs");
for (const file of process.argv.slice(3)) {
  const [header, items] = core.parseEnvelope(new Uint8Array(fs.readFileSync(file)));
  const parsed = items.map(([itemHeader, payload]) => {
    const event = payload instanceof Uint8Array ? JSON.parse(Buffer.from(payload).toString("utf8")) : payload;
    return { type: itemHeader.type, length: itemHeader.length, event_id: event.event_id, level: event.level };
  });
  console.log(JSON.stringify({ event_id: header.event_id, sdk: header.sdk && header.sdk.name, items: parsed }));
}

// SPDX-License-Identifier: MIT
// Independent 3DM reader and writer for the tests, run with node on rhino3dm.
//   node rhino3dm_probe.js <rhino3dm folder> summary <file>...
//     per file: "file <path>", "model <archive version> <revision> <unit system>
//     <absolute tol> <angle tol> <relative tol>", "application <name>", "url <url>",
//     then "layer <index> <visible> <locked> <r> <g> <b> <a> <name>" per layer, then
//     "object <type> <layer index> <vertices> <faces> <quads>" per object
//     (counts are 0 for non-meshes), "end"; or "unreadable <path>".
//   node rhino3dm_probe.js <rhino3dm folder> write <folder>
//     writes rh_v<N>.3dm for the archive versions 2 to 8, each with layers
//     "Meshes", "Surfaces", "Breps" and one mesh, one NURBS surface, a box and a
//     sphere b-rep and (from version 5 on) an extrusion; prints "wrote <path>".
'use strict';
const fs = require('fs');
const path = require('path');
const [folder, command, ...args] = process.argv.slice(2);
const load = require(path.join(folder, 'node_modules', 'rhino3dm'));

function summary(rh, file) {
  const doc = rh.File3dm.fromByteArray(new Uint8Array(fs.readFileSync(file)));
  if (!doc) { console.log('unreadable ' + file); return; }
  console.log('file ' + file);
  const st = doc.settings();
  const unit = typeof st.modelUnitSystem === 'object' ? st.modelUnitSystem.value : st.modelUnitSystem;
  console.log(['model', doc.archiveVersion, doc.revision, unit, st.modelAbsoluteTolerance,
               st.modelAngleToleranceRadians, st.modelRelativeTolerance].join(' '));
  console.log('application ' + doc.applicationName);
  console.log('url ' + doc.applicationUrl);
  const layers = doc.layers();
  for (let i = 0; i < layers.count; i++) {
    const l = layers.get(i);
    const c = l.color;
    console.log(['layer', l.index, l.visible ? 1 : 0, l.locked ? 1 : 0, c.r, c.g, c.b, c.a, l.name].join(' '));
  }
  const objects = doc.objects();
  for (let i = 0; i < objects.count; i++) {
    const o = objects.get(i);
    const g = o.geometry();
    let v = 0, f = 0, q = 0;
    if (g instanceof rh.Mesh) {
      v = g.vertices().count;
      f = g.faces().count;
      q = g.faces().quadCount;
    }
    console.log(['object', g.constructor.name, o.attributes().layerIndex, v, f, q].join(' '));
  }
  console.log('end');
}

function write(rh, out) {
  const box = new rh.BoundingBox([0, 0, 0], [1, 2, 3]);
  for (let version = 2; version <= 8; version++) {
    const doc = new rh.File3dm();
    for (const name of ['Meshes', 'Surfaces', 'Breps']) {
      const layer = new rh.Layer();
      layer.name = name;
      doc.layers().add(layer);
    }
    const attributes = (index) => {
      const a = new rh.ObjectAttributes();
      a.layerIndex = index;
      return a;
    };
    // A 3 x 4 grid of quads with one corner split into two triangles.
    const mesh = new rh.Mesh();
    for (let r = 0; r <= 3; r++)
      for (let c = 0; c <= 4; c++) mesh.vertices().add(c, r, 0.25 * r * c);
    for (let r = 0; r < 3; r++)
      for (let c = 0; c < 4; c++) {
        const a = r * 5 + c, b = a + 1, d = a + 5, e = d + 1;
        if (r === 0 && c === 0) {
          mesh.faces().addTriFace(a, b, e);
          mesh.faces().addTriFace(a, e, d);
        } else {
          mesh.faces().addQuadFace(a, b, e, d);
        }
      }
    doc.objects().add(mesh, attributes(0));
    const sphere = new rh.Sphere([5, 0, 0], 2);
    doc.objects().add(rh.NurbsSurface.createFromSphere(sphere), attributes(1));
    doc.objects().add(rh.Brep.createFromBoundingBox(box), attributes(2));
    doc.objects().add(rh.Brep.createFromSphere(sphere), attributes(2));
    if (version >= 5) {
      const circle = new rh.Circle(1.5);
      const extrusion = rh.Extrusion.create(circle.toNurbsCurve(), 4, false);
      doc.objects().add(extrusion, attributes(1));
    }
    const options = new rh.File3dmWriteOptions();
    options.version = version;
    const file = path.join(out, 'rh_v' + version + '.3dm');
    fs.writeFileSync(file, doc.toByteArrayOptions(options));
    console.log('wrote ' + file);
  }
}

load().then((rh) => {
  if (command === 'summary') for (const f of args) summary(rh, f);
  else if (command === 'write') write(rh, args[0]);
  else { console.error('unknown command ' + command); process.exit(2); }
}).catch((e) => { console.error(String(e)); process.exit(1); });

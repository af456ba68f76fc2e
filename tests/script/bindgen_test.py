#!/usr/bin/env python3
"""The binding generator: a registry dump in, C# and C++ glue out; a
declaration it cannot express fails the build naming the class and member."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

BINDGEN = os.path.join(os.path.dirname(__file__), "..", "..", "script", "tools", "bindgen.py")


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def field(name, type_, exposure="reflect", static=False, wire="", set_=True):
    return {"name": name, "type": type_, "static": static, "get": True, "set": set_, "exposure": exposure,
            "wireGet": wire, "wireSet": ("v" + wire) if wire and set_ else ""}


def method(name, result, params, exposure="reflect", static=False, wire="", names=None, summary=""):
    if names is None:
        names = ["p%d" % i for i in range(len(params))]
    return {"name": name, "result": result, "params": params, "static": static, "exposure": exposure, "wire": wire,
            "paramNames": names, "summary": summary}


def cls(name, base=None, static=False, fields=(), methods=(), construct=None):
    return {"name": name, "base": base, "static": static, "construct": construct, "fields": list(fields),
            "methods": list(methods)}


def run(classes):
    with tempfile.TemporaryDirectory() as d:
        src = os.path.join(d, "registry.json")
        with open(src, "w", encoding="utf-8") as f:
            json.dump({"classes": classes}, f)
        cs, cpp = os.path.join(d, "out.cs"), os.path.join(d, "out.cpp")
        r = subprocess.run([sys.executable, BINDGEN, "--cs", cs, "--cpp", cpp, src], capture_output=True, text=True)
        out = (read(cs), read(cpp)) if r.returncode == 0 else (None, None)
        return r.returncode, r.stderr, out


class BindgenTest(unittest.TestCase):
    def test_each_exposure(self):
        rc, err, (cs, cpp) = run([
            cls("GameWork.Util", static=True, methods=[
                method("Log", "void", ["string"], "bind", True, "vs", ["text"], "Writes text to the log & more."),
                method("get_DataPath", "string", [], "bind", True, "s"),
                method("GetTime", "long", [], "reflect", True),
                method("Custom", "void", ["object"], "hand", True)]),
            cls("GameWork.Box", "Engine.Behaviour", construct="bind",
                fields=[field("size", "Engine.Vector3", "bind", wire="3"), field("label", "string"),
                        field("spot", "Engine.Vector2")],
                methods=[method("Weigh", "float", ["int", "Engine.Transform"], "bind", False, "fio", ["count", "object"]),
                         method("Weigh", "float", ["string"], "bind", False, "fs"),
                         method("base", "Engine.Transform", [], "reflect")]),
        ])
        self.assertEqual(rc, 0, err)
        for expected in [
            # bound: an internal call per overload, values by reference, shell objects by id
            # parameter names and the summary from the declaration
            "/// <summary>Writes text to the log &amp; more.</summary>\n    public static void Log(string text) { __Log_1(text); }",
            "public static string DataPath { get { return __get_DataPath(); } }",
            "public float Weigh(int count, global::Engine.Transform @object) { return __Weigh_1(m_id, count, global::Engine.Bridge.Id(@object)); }",
            "static extern float __Weigh_2(long __self, string p0);",
            "get { global::Engine.Vector3 __r; __get_size(m_id, out __r); return __r; }",
            "set { __set_size(m_id, ref value); }",
            # reflected: by name, value types as their text, keywords escaped
            'return global::Engine.Bridge.To<long>(global::Engine.Bridge.CallStatic("GameWork.Util", "GetTime", new object[] {}));',
            'set { global::Engine.Bridge.Set(m_id, "spot", global::Engine.Bridge.Text(value)); }',
            "public global::Engine.Transform @base()",
            # construction
            'public Box() { if (m_id == 0) global::Engine.Bridge.Construct(this, "GameWork.Box"); }',
        ]:
            self.assertIn(expected, cs)
        self.assertNotIn("Custom", cs)  # written by hand
        self.assertIn('script::ScriptRuntime::addInternalCall("GameWork.Box::__Weigh_1", ', cpp)
        self.assertIn("std::function<float(engine::Object*, int32_t, engine::Object*)>", cpp)
        self.assertIn('script::boundMember<std::function<void(engine::Object*, engine::Vector3)>>("GameWork.Box", \'s\', "size", "v3")', cpp)
        self.assertIn('script::ScriptRuntime::addBoundType("GameWork.Util");', cpp)
        self.assertNotIn("GetTime", cpp)

    def test_declarations_it_cannot_express(self):
        for classes, message in [
            ([cls("A.S", static=True, methods=[method("Run", "void", [])])],
             "A.S.Run: an instance member of a class without instances"),
            ([cls("A.B", "Engine.Object", methods=[method("Run", "void", ["object"], "bind", False, "")])],
             "A.B.Run: bound, but a parameter or the result has no wire form"),
            ([cls("A.B", "Engine.Object", fields=[field("x", "int")], methods=[method("x", "void", [])])],
             "A.B.x: a method and a field of one name"),
            ([cls("A.B", "Engine.Object", methods=[method("B", "void", [])])],
             "A.B.B: a member may not be named like its class"),
            ([cls("A.B", "Engine.Object", methods=[method("Run", "void", ["int", "int"], names=["a"])])],
             "A.B.Run: the declaration names 1 of its 2 parameters"),
        ]:
            with self.subTest(message=message):
                rc, err, _ = run(classes)
                self.assertNotEqual(rc, 0)
                self.assertIn(message, err)


if __name__ == "__main__":
    unittest.main()

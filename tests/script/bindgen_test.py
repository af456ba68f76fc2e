#!/usr/bin/env python3
"""The binding generator: declaration lines in, C# and C++ glue out; bad lines
fail the build with the file and line."""
import os
import subprocess
import sys
import tempfile
import unittest

BINDGEN = os.path.join(os.path.dirname(__file__), "..", "..", "script", "tools", "bindgen.py")


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def run(list_text):
    with tempfile.TemporaryDirectory() as d:
        src = os.path.join(d, "Sample.bindings")
        with open(src, "w", encoding="utf-8") as f:
            f.write(list_text)
        cs, cpp = os.path.join(d, "out.cs"), os.path.join(d, "out.cpp")
        r = subprocess.run([sys.executable, BINDGEN, "--cs", cs, "--cpp", cpp, src], capture_output=True, text=True)
        out = (read(cs), read(cpp)) if r.returncode == 0 else (None, None)
        return r.returncode, r.stderr.replace(d + os.sep, ""), out


class BindgenTest(unittest.TestCase):
    def test_each_member_kind(self):
        rc, err, (cs, cpp) = run(
            "include startup/Util.h\n"
            "class GameWork.Util static cpp=GameWork::Util\n"
            "  bind static void Log(string str)\n"
            "  bind static int SocketPort { field; }\n"
            "  reflect static string GetTime()\n"
            "class GameWork.Box : Engine.Object cpp=GameWork::Box\n"
            "  bind float Weigh(int times, Engine.Object other)\n"
            "  extern void Run(object routine)\n")
        self.assertEqual(rc, 0, err)
        self.assertIn("public static void Log(string str) { __Log1(str); }", cs)
        self.assertIn("public static int SocketPort { get { return __get_SocketPort(); } set { __set_SocketPort(value); } }", cs)
        self.assertIn('Engine.Bridge.CallStatic("GameWork.Util", "GetTime", new object[] {})', cs)
        self.assertIn("public float Weigh(int times, Engine.Object other) { return __Weigh2(m_id, times, Engine.Bridge.Id(other)); }", cs)
        self.assertIn("static extern void __Run1(long self, object routine);", cs)
        self.assertIn('#include "startup/Util.h"', cpp)
        self.assertIn("GameWork::Util::Log(str_v)", cpp)
        self.assertIn("GameWork::Util::SocketPort = value;", cpp)
        self.assertIn("self->Weigh(times_v, other_v)", cpp)
        self.assertIn('"GameWork.Box::__Weigh2"', cpp)
        self.assertNotIn("__Run1", cpp)  # extern: written by hand
        self.assertNotIn("GetTime", cpp)  # reflect: no glue

    def test_bad_lines_name_file_and_line(self):
        cases = [
            ("  bind static void Log(string s)\n", "Sample.bindings:1: member before any class line"),
            ("class A.B cpp=A::B\n  bound void X()\n", "Sample.bindings:2: a member starts with bind, reflect or extern"),
            ("class A.B cpp=A::B\n  bind void X(int)\n", "Sample.bindings:2: bad parameter: int"),
            ("class A.B cpp=A::B\n  bind int X { got; }\n", "Sample.bindings:2: bad accessor got"),
            ("class A.B\n  bind void X()\n", "class A.B has bound members but no cpp="),
        ]
        for text, message in cases:
            with self.subTest(message=message):
                rc, err, _ = run(text)
                self.assertEqual(rc, 1)
                self.assertIn(message, err)


if __name__ == "__main__":
    unittest.main()

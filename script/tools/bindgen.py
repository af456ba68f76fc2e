#!/usr/bin/env python3
"""Call-binding generator: one declaration list in, C# and C++ glue out.

A declaration list (*.bindings) has, per managed type, a class line and one
line per member:

    include startup/Util.h
    class GameWork.Util static cpp=GameWork::Util
      bind    static void Log(string message)
      bind    static bool DebugMode { field; }
      bind    static float deltaTime { get => engine::Time::deltaTime(); }
      bind    string name { get => self->name(); set => self->setName(value); }
      reflect static string GetTime()
      extern  void DoCoroutine(System.Collections.IEnumerator routine)

bind:    a direct internal call; the C++ side is generated (a method without
         "=> expr" calls Cpp::Name(args) or self->Name(args)).
reflect: the C# member calls the engine's reflection registry by name.
extern:  the C# member calls an internal call written by hand in C++
         ("Type::__Name" with the instance id first for instance members).

Types: void bool int long float double string byte[] object, any managed
class (an Engine.Object subclass crosses as its shell object, anything else
as a ScriptObject).
"""
import argparse
import re
import sys

PRIM = {
    "void": ("void", "void"),
    "bool": ("uint8_t", "bool"),
    "int": ("int32_t", "int32_t"),
    "long": ("int64_t", "int64_t"),
    "float": ("float", "float"),
    "double": ("double", "double"),
    "string": ("script::marshal::MString", "std::string"),
    "byte[]": ("script::marshal::MArray", "script::Bytes"),
}
# Engine value types: blittable structs of the same layout on both sides,
# passed by reference and returned through an out parameter.
VALUE = {
    "Engine.Vector2": "engine::Vector2",
    "Engine.Vector3": "engine::Vector3",
    "Engine.Quaternion": "engine::Quaternion",
}
MANAGED_OBJECT = ("object", "System.Object", "System.Collections.IEnumerator", "IEnumerator")


class Error(Exception):
    pass


class Member:
    pass


def split_params(text):
    text = text.strip()
    if not text:
        return []
    out = []
    for p in text.split(","):
        parts = p.strip().rsplit(None, 1)
        if len(parts) != 2:
            raise Error("bad parameter: " + p)
        out.append((parts[0], parts[1]))
    return out


def parse(files):
    includes, classes, order = [], {}, []
    for path in files:
        cur = None
        with open(path, encoding="utf-8") as f:
            for lineno, raw in enumerate(f, 1):
                line = raw.split("#", 1)[0].rstrip()
                if not line.strip():
                    continue
                where = "%s:%d: " % (path, lineno)
                try:
                    s = line.strip()
                    if s.startswith("include "):
                        includes.append(s.split(None, 1)[1])
                        continue
                    if s.startswith("class "):
                        m = re.match(r"class\s+([\w.]+)(?:\s*:\s*([\w.]+))?((?:\s+\w+(?:=\S+)?)*)$", s)
                        if not m:
                            raise Error("bad class line")
                        name = m.group(1)
                        opts = dict((o.split("=", 1) + [True])[:2] for o in m.group(3).split())
                        cur = classes.get(name)
                        if not cur:
                            cur = {"name": name, "base": None, "static": False, "struct": False, "cpp": None,
                                   "members": []}
                            classes[name] = cur
                            order.append(name)
                        if m.group(2):
                            cur["base"] = m.group(2)
                        if "static" in opts:
                            cur["static"] = True
                        if "struct" in opts:
                            cur["struct"] = True
                        if "cpp" in opts:
                            cur["cpp"] = opts["cpp"]
                        continue
                    if cur is None:
                        raise Error("member before any class line")
                    cur["members"].append(parse_member(s))
                except Error as e:
                    raise Error(where + str(e) + ": " + line.strip())
    return includes, [classes[n] for n in order]


def parse_member(s):
    m = re.match(r"(bind|reflect|extern)\s+(.*)$", s)
    if not m:
        raise Error("a member starts with bind, reflect or extern")
    mem = Member()
    mem.mode, rest = m.group(1), m.group(2).strip()
    mem.static = rest.startswith("static ")
    if mem.static:
        rest = rest[len("static "):].strip()
    pm = re.match(r"([\w.\[\]<>]+)\s+(\w+)\s*\{(.*)\}\s*$", rest)
    if pm:
        mem.kind = "property"
        mem.type, mem.name = pm.group(1), pm.group(2)
        body = pm.group(3)
        mem.get = mem.set = None
        mem.field = False
        for part in [p.strip() for p in body.split(";") if p.strip()]:
            if part == "field":
                mem.field, mem.get, mem.set = True, "", ""
            elif part == "field readonly":
                mem.field, mem.get = True, ""
            elif part.startswith("get"):
                mem.get = part[3:].strip()[2:].strip() if "=>" in part else ""
            elif part.startswith("set"):
                mem.set = part[3:].strip()[2:].strip() if "=>" in part else ""
            else:
                raise Error("bad accessor " + part)
        return mem
    mm = re.match(r"([\w.\[\]<>]+)\s+(\w+)\s*\((.*?)\)\s*(?:=>\s*(.*))?$", rest)
    if not mm:
        raise Error("cannot read the member")
    mem.kind = "method"
    mem.type, mem.name = mm.group(1), mm.group(2)
    mem.params = split_params(mm.group(3))
    mem.expr = (mm.group(4) or "").strip().rstrip(";")
    return mem


def is_native(t, known):
    return t in known or t.startswith("Engine.") or t.startswith("GameWork.")


def cs_type(t):
    return "object" if t in ("object", "System.Object") else t


class Gen:
    def __init__(self, classes, known_natives, all_classes=None):
        self.classes = classes
        self.known = known_natives
        self.all = all_classes or classes

    def kind(self, t):
        if t in PRIM:
            return "prim"
        if t in VALUE:
            return "value"
        if t in MANAGED_OBJECT:
            return "managed"
        return "native"

    # --- C# -------------------------------------------------------------
    def icall_cs_type(self, t):
        k = self.kind(t)
        if k == "prim":
            return t
        if k == "value":
            return "ref " + t
        if k == "managed":
            return cs_type(t)
        return "Engine.Object" if False else "long"

    def icall_cs_ret(self, t):
        k = self.kind(t)
        if k == "prim":
            return t
        return "object"

    def cs_arg(self, t, n):
        k = self.kind(t)
        if k == "value":
            return "ref " + n
        return "Engine.Bridge.Id(%s)" % n if k == "native" else n

    def cs_ret(self, t, expr):
        if t == "void":
            return expr + ";"
        if self.kind(t) == "value":
            # expr ends in ")": the result comes back through an out parameter.
            call = expr[:-1] + (", " if not expr.endswith("()") else "") + "out r)"
            return "%s r; %s; return r;" % (t, call)
        if self.kind(t) == "prim":
            return "return " + expr + ";"
        return "return (%s)%s;" % (cs_type(t), expr)

    def reflect_ret(self, t, expr):
        if t == "void":
            return expr + ";"
        if self.kind(t) == "prim":
            return "return (%s)System.Convert.ChangeType(%s, typeof(%s));" % (t, expr, t)
        return "return (%s)%s;" % (cs_type(t), expr)

    def csharp(self):
        out = ["// Generated by script/tools/bindgen.py from the declaration lists. Do not edit.",
               "using System.Runtime.CompilerServices;", ""]
        for c in self.classes:
            ns, _, short = c["name"].rpartition(".")
            if ns:
                out.append("namespace %s {" % ns)
            head = "public %spartial %s %s" % ("static " if c["static"] else "", "struct" if c["struct"] else "class", short)
            if c["base"]:
                head += " : " + c["base"]
            out.append(head + " {")
            for m in c["members"]:
                out.extend("    " + l for l in self.cs_member(c, m))
            out.append("}")
            if ns:
                out.append("}")
            out.append("")
        return "\n".join(out) + "\n"

    def icall_name(self, m, suffix=""):
        return "__%s%s" % (m.name, suffix)

    def cs_member(self, c, m):
        st = "static " if m.static else ""
        selfarg = [] if m.static else ["m_id"]
        selfparam = [] if m.static else ["long self"]
        ext = "[MethodImpl(MethodImplOptions.InternalCall)] static extern "
        lines = []
        if m.kind == "method":
            params = ", ".join("%s %s" % (cs_type(t), n) for t, n in m.params)
            args = [self.cs_arg(t, n) for t, n in m.params]
            if m.mode == "reflect":
                arr = "new object[] {%s}" % ", ".join(n for t, n in m.params)
                call = ("Engine.Bridge.CallStatic(\"%s\", \"%s\", %s)" % (c["name"], m.name, arr) if m.static
                        else "Engine.Bridge.Call(m_id, \"%s\", %s)" % (m.name, arr))
                lines.append("public %s%s %s(%s) { %s }" % (st, cs_type(m.type), m.name, params, self.reflect_ret(m.type, call)))
                return lines
            iname = self.icall_name(m, str(len(m.params)))
            iparams = ", ".join(selfparam + ["%s %s" % (self.icall_cs_type(t), n) for t, n in m.params])
            call = "%s(%s)" % (iname, ", ".join(selfarg + args))
            lines.append("public %s%s %s(%s) { %s }" % (st, cs_type(m.type), m.name, params, self.cs_ret(m.type, call)))
            if self.kind(m.type) == "value":
                iparams = ", ".join([p for p in [iparams] if p] + ["out %s r" % m.type])
                lines.append(ext + "void %s(%s);" % (iname, iparams))
            else:
                lines.append(ext + "%s %s(%s);" % (self.icall_cs_ret(m.type), iname, iparams))
            return lines
        # property
        acc = []
        if m.mode == "reflect":
            target = ("\"%s\"" % c["name"]) if m.static else "m_id"
            getf = "GetStatic" if m.static else "Get"
            setf = "SetStatic" if m.static else "Set"
            if m.get is not None:
                acc.append("get { %s }" % self.reflect_ret(m.type, "Engine.Bridge.%s(%s, \"%s\")" % (getf, target, m.name)))
            if m.set is not None:
                acc.append("set { Engine.Bridge.%s(%s, \"%s\", value); }" % (setf, target, m.name))
            lines.append("public %s%s %s { %s }" % (st, cs_type(m.type), m.name, " ".join(acc)))
            return lines
        if m.get is not None:
            g = "__get_" + m.name
            acc.append("get { %s }" % self.cs_ret(m.type, "%s(%s)" % (g, ", ".join(selfarg))))
            if self.kind(m.type) == "value":
                lines.append(ext + "void %s(%s);" % (g, ", ".join(selfparam + ["out %s r" % m.type])))
            else:
                lines.append(ext + "%s %s(%s);" % (self.icall_cs_ret(m.type), g, ", ".join(selfparam)))
        if m.set is not None:
            s = "__set_" + m.name
            acc.append("set { %s(%s); }" % (s, ", ".join(selfarg + [self.cs_arg(m.type, "value")])))
            lines.append(ext + "void %s(%s);" % (s, ", ".join(selfparam + ["%s value" % self.icall_cs_type(m.type)])))
        lines.insert(0, "public %s%s %s { %s }" % (st, cs_type(m.type), m.name, " ".join(acc)))
        return lines

    # --- C++ ------------------------------------------------------------
    def cpp_param(self, t, n):
        k = self.kind(t)
        if k == "prim":
            return "%s %s" % (PRIM[t][0], n)
        if k == "value":
            return "const %s* %s" % (VALUE[t], n)
        if k == "managed":
            return "script::marshal::MObject %s" % n
        return "int64_t %s" % n

    def cpp_ret_type(self, t):
        if self.kind(t) == "value":
            return "void"
        return PRIM[t][0] if self.kind(t) == "prim" else "script::marshal::MObject"

    def cpp_out_param(self, t):
        return ["%s* result_out" % VALUE[t]] if self.kind(t) == "value" else []

    def cpp_class_of(self, t):
        c = next((c for c in self.all if c["name"] == t and c["cpp"]), None)
        if c and c["cpp"]:
            return c["cpp"]
        return "engine::Object"

    def cpp_in(self, t, n):
        k = self.kind(t)
        if k == "managed":
            return "script::marshal::object(%s)" % n
        if t == "string":
            return "script::marshal::str(%s)" % n
        if t == "byte[]":
            return "script::marshal::bytes(%s)" % n
        if t == "bool":
            return "(%s != 0)" % n
        if k == "value":
            return "*%s" % n
        if k == "native":
            return "script::marshal::native<%s>(%s)" % (self.cpp_class_of(t), n)
        return n

    def cpp_out(self, t, expr):
        k = self.kind(t)
        if t == "void":
            return expr + ";"
        if t == "string":
            return "return script::marshal::str(%s);" % expr
        if t == "byte[]":
            return "return script::marshal::bytes(%s);" % expr
        if t == "bool":
            return "return (%s) ? 1 : 0;" % expr
        if k == "prim":
            return "return static_cast<%s>(%s);" % (PRIM[t][0], expr)
        if k == "value":
            return "*result_out = %s;" % expr
        if k == "managed":
            return "return script::marshal::object(%s);" % expr
        return "return script::marshal::wrap(%s);" % expr

    def cpp_default(self, t):
        return "" if t == "void" else ("{}" if self.kind(t) != "prim" else "0")

    def cpp_fn(self, c, m, fname, params, ret, body):
        cpp = c["cpp"]
        sig = "static %s %s(%s)" % (ret, fname, ", ".join(params))
        lines = [sig + " {", "    try {"]
        if not m.static:
            lines.append("        auto* self = script::marshal::native<%s>(self_id);" % cpp)
            lines.append("        if (!self) { script::marshal::raiseNull(\"%s.%s\"); return %s; }" % (c["name"], m.name, "" if ret == "void" else "{}"))
        lines.append("        " + body)
        lines.append("    } catch (const std::exception& e) {")
        lines.append("        script::marshal::raise(\"System.Exception\", e.what());")
        lines.append("    }")
        if ret != "void":
            lines.append("    return {};")
        lines.append("}")
        return lines

    def cpp(self, includes, register):
        out = ["// Generated by script/tools/bindgen.py from the declaration lists. Do not edit.",
               "#include <cstdint>", "#include <exception>", "#include <string>", "",
               "#include \"script/Marshal.h\"", "#include \"script/ScriptRuntime.h\""]
        out += ["#include \"%s\"" % i for i in includes]
        out += ["", "namespace {", ""]
        regs = []
        n = 0
        for c in self.classes:
            for m in c["members"]:
                if m.mode != "bind":
                    continue
                if not c["cpp"]:
                    raise Error("class %s has bound members but no cpp=" % c["name"])
                cpp = c["cpp"]
                selfp = [] if m.static else ["int64_t self_id"]
                if m.kind == "method":
                    n += 1
                    fname = "bind_%d_%s" % (n, m.name)
                    params = selfp + [self.cpp_param(t, nm) for t, nm in m.params] + self.cpp_out_param(m.type)
                    lines = []
                    for t, nm in m.params:
                        lines.append("auto %s_v = %s;" % (nm, self.cpp_in(t, nm)))
                    if m.expr:
                        expr = m.expr
                        for t, nm in m.params:
                            expr = re.sub(r"\b%s\b" % nm, nm + "_v", expr)
                    else:
                        call_args = ", ".join(nm + "_v" for t, nm in m.params)
                        expr = ("%s::%s(%s)" % (cpp, m.name, call_args) if m.static else "self->%s(%s)" % (m.name, call_args))
                    body = " ".join(lines + [self.cpp_out(m.type, expr)])
                    out += self.cpp_fn(c, m, fname, params, self.cpp_ret_type(m.type), body)
                    regs.append(("%s::%s" % (c["name"], self.icall_name(m, str(len(m.params)))), fname))
                    continue
                target = ("%s::%s" % (cpp, m.name)) if m.static else ("self->%s" % m.name)
                if m.get is not None:
                    n += 1
                    fname = "bind_%d_get_%s" % (n, m.name)
                    expr = target if (m.field or not m.get) else m.get
                    out += self.cpp_fn(c, m, fname, selfp + self.cpp_out_param(m.type), self.cpp_ret_type(m.type),
                                       self.cpp_out(m.type, expr))
                    regs.append(("%s::__get_%s" % (c["name"], m.name), fname))
                if m.set is not None:
                    n += 1
                    fname = "bind_%d_set_%s" % (n, m.name)
                    conv = "auto value = %s;" % self.cpp_in(m.type, "value_in")
                    expr = ("%s = value;" % target) if (m.field or not m.set) else (m.set + ";")
                    out += self.cpp_fn(c, m, fname, selfp + [self.cpp_param(m.type, "value_in")], "void", conv + " " + expr)
                    regs.append(("%s::__set_%s" % (c["name"], m.name), fname))
        out += ["", "[[maybe_unused]] const bool registered = [] {"]
        for name, fn in regs:
            out.append("    script::ScriptRuntime::addInternalCall(\"%s\", reinterpret_cast<const void*>(&%s));" % (name, fn))
        out += ["    return true;", "}();", "", "}  // namespace", ""]
        if register:
            out += ["// Managed types with generated bindings in this list.",
                    "const char* const %s[] = {%s nullptr};" % (register, " ".join('"%s",' % c["name"] for c in self.classes if any(m.mode == "bind" for m in c["members"]))), ""]
        return "\n".join(out)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--cs", help="write the C# declarations here")
    ap.add_argument("--cpp", help="write the C++ glue here")
    ap.add_argument("--cpp-lists", nargs="*", default=None,
                    help="only these lists get C++ glue (the rest is declared in C#)")
    ap.add_argument("lists", nargs="*")
    a = ap.parse_args()
    try:
        includes, classes = parse(a.lists)
        gen = Gen(classes, {c["name"] for c in classes})
        if a.cs:
            write(a.cs, gen.csharp())
        if a.cpp:
            own = a.lists if a.cpp_lists is None else a.cpp_lists
            inc2, classes2 = parse(own)
            write(a.cpp, Gen(classes2, {c["name"] for c in classes}, classes).cpp(inc2, None))
    except (Error, OSError) as e:
        print("bindgen: " + str(e), file=sys.stderr)
        return 1
    return 0


def write(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    sys.exit(main())

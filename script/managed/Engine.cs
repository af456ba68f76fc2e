// Engine types as gameplay code sees them. Shell objects are represented by
// wrappers that carry the shell object's id. Their members are generated
// from the shell's reflection registry (script/tools/bindgen.py): bound ones
// call generated internal calls, the rest go through Bridge, the registry by
// name. This file holds what is written by hand.
using System;
using System.Collections;
using System.Runtime.CompilerServices;

namespace Engine {

public partial class Object {
    // Id of the shell object this wrapper stands for; 0 for none.
    internal long m_id;

    // False once the shell object is destroyed (the wrapper then compares equal to null).
    public bool IsAlive { get { return Bridge.IsAlive(m_id); } }

    public static bool operator ==(Object a, Object b) {
        bool aNull = ReferenceEquals(a, null) || (a.m_id != 0 && !a.IsAlive);
        bool bNull = ReferenceEquals(b, null) || (b.m_id != 0 && !b.IsAlive);
        if (aNull || bNull) return aNull && bNull;
        return ReferenceEquals(a, b) || (a.m_id != 0 && a.m_id == b.m_id);
    }
    public static bool operator !=(Object a, Object b) { return !(a == b); }
    public override bool Equals(object o) { return this == (o as Object); }
    public override int GetHashCode() { return m_id.GetHashCode(); }

    // Any registered member by name, for what has no declaration.
    public object Call(string method, params object[] args) { return Bridge.Call(m_id, method, args ?? new object[0]); }
    public object GetMember(string member) { return Bridge.Get(m_id, member); }
    public void SetMember(string member, object value) { Bridge.Set(m_id, member, value); }
}

public partial class Component : Object {
    public T GetComponent<T>() where T : Component {
        return GetComponentByType(gameObject, typeof(T)) as T;
    }
    internal static Component GetComponentByType(GameObject go, Type t) {
        if (go == null) return null;
        return Bridge.GetComponent(go.m_id, t.FullName, t) as Component;
    }
}

public partial class Behaviour : Component {
    // Script components: the engine runs Awake, Start and Update of the
    // derived class through the shell's scene-component adaptor.
}

public partial class GameObject : Object {
    public T AddComponent<T>() where T : Behaviour, new() {
        // A shell class is made by the shell, by its registered name.
        if (typeof(T).Assembly == typeof(Object).Assembly) return AddComponent(typeof(T).FullName) as T;
        var component = new T();
        Bridge.AddScriptComponent(m_id, component);
        return component;
    }
    public T GetComponent<T>() where T : Component { return Component.GetComponentByType(this, typeof(T)) as T; }
}

// What a script frame task yields: null for the next frame, or one of these.
public sealed class WaitForSeconds {
    public readonly float seconds;
    public WaitForSeconds(float seconds) { this.seconds = seconds; }
}
public sealed class WaitForEndOfFrame {}

public static class Bridge {
    public static long Id(Object o) { return ReferenceEquals(o, null) ? 0 : o.m_id; }

    // A result of the by-name path as the declared type (numbers arrive as
    // long or double, shell objects as their wrappers).
    public static T To<T>(object v) {
        if (v == null) return default(T);
        if (v is T) return (T)v;
        // Numbers as the declared type without the general conversion (the
        // type tests fold away in each value-type instantiation).
        if (v is long) {
            long l = (long)v;
            if (typeof(T) == typeof(int)) return (T)(object)checked((int)l);
            if (typeof(T) == typeof(float)) return (T)(object)(float)l;
            if (typeof(T) == typeof(double)) return (T)(object)(double)l;
        } else if (v is double) {
            double d = (double)v;
            if (typeof(T) == typeof(float)) return (T)(object)(float)d;
        }
        string text = v as string;
        string[] list = v as string[];
        if (list != null) text = "[" + string.Join(", ", list) + "]";
        if (text != null && typeof(T).IsValueType && typeof(T).Namespace == "Engine") return (T)FromText(text, typeof(T));
        if (v is IConvertible && typeof(IConvertible).IsAssignableFrom(typeof(T)))
            return (T)Convert.ChangeType(v, typeof(T), System.Globalization.CultureInfo.InvariantCulture);
        throw new InvalidCastException("the shell returned " + v.GetType().FullName + ", not " + typeof(T).FullName);
    }

    // Engine value types on the by-name path travel as their scene text.
    public static string Text(Vector2 v) { return Numbers(v.x, v.y); }
    public static string Text(Vector3 v) { return Numbers(v.x, v.y, v.z); }
    public static string Text(Vector4 v) { return Numbers(v.x, v.y, v.z, v.w); }
    public static string Text(Quaternion q) { return Numbers(q.x, q.y, q.z, q.w); }
    public static string Text(Color c) { return Numbers(c.r, c.g, c.b, c.a); }
    static string Numbers(params float[] n) {
        var parts = new string[n.Length];
        for (int i = 0; i < n.Length; ++i) parts[i] = n[i].ToString("R", System.Globalization.CultureInfo.InvariantCulture);
        return "[" + string.Join(", ", parts) + "]";
    }
    static object FromText(string text, Type t) {
        string[] parts = text.Trim().TrimStart('[').TrimEnd(']').Split(',');
        var n = new float[4];
        for (int i = 0; i < parts.Length && i < 4; ++i)
            float.TryParse(parts[i].Trim(), System.Globalization.NumberStyles.Float, System.Globalization.CultureInfo.InvariantCulture, out n[i]);
        if (t == typeof(Vector2)) return new Vector2(n[0], n[1]);
        if (t == typeof(Vector3)) return new Vector3(n[0], n[1], n[2]);
        if (t == typeof(Vector4)) return new Vector4(n[0], n[1], n[2], n[3]);
        if (t == typeof(Quaternion)) return new Quaternion(n[0], n[1], n[2], n[3]);
        if (t == typeof(Color)) return new Color(n[0], n[1], n[2], parts.Length > 3 ? n[3] : 1f);
        throw new InvalidCastException("no text form for " + t.FullName);
    }

    // Makes the shell object behind `self` for `new X()` in script code.
    [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Construct(Object self, string type);

    [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool IsAlive(long id);
    // The reflection path by name. Each (type, member, argument count) is
    // resolved once into a site of the shell's registry; the sites are kept
    // here by the identity of the name strings, which for the literals of a
    // call site are always the same objects.
    public static object Call(long id, string method, object[] args) {
        if (args == null) args = new object[0];
        long bits; int kind;
        object o = CallAt(id, Site(null, method, args.Length), args, out bits, out kind);
        return Result(o, bits, kind);
    }
    public static object CallStatic(string type, string method, object[] args) {
        if (args == null) args = new object[0];
        long bits; int kind;
        object o = CallStaticAt(Site(type, method, args.Length), args, out bits, out kind);
        return Result(o, bits, kind);
    }
    public static object Get(long id, string member) {
        long bits; int kind;
        object o = GetAt(id, Site(null, member, -1), out bits, out kind);
        return Result(o, bits, kind);
    }
    public static void Set(long id, string member, object value) { SetAt(id, Site(null, member, -1), value); }
    public static object GetStatic(string type, string member) {
        long bits; int kind;
        object o = GetStaticAt(Site(type, member, -1), out bits, out kind);
        return Result(o, bits, kind);
    }
    public static void SetStatic(string type, string member, object value) { SetStaticAt(Site(type, member, -1), value); }

    // Numbers and flags come back unboxed and are boxed here: the JIT's
    // allocation is several times cheaper than boxing through the embedding
    // interface. kind 1: Int64, 2: Double (bits), 3: Boolean; 0: the object.
    static object Result(object other, long bits, int kind) {
        switch (kind) {
        case 1: return bits;
        case 2: return BitConverter.Int64BitsToDouble(bits);
        case 3: return bits != 0;
        default: return other;
        }
    }

    sealed class SiteEntry {
        public string type, member;
        public int argCount;
        public long site;
    }
    const int SiteSlots = 1024;
    static readonly SiteEntry[] sites = new SiteEntry[SiteSlots];

    static long Site(string type, string member, int argCount) {
        if (member == null) throw new ArgumentNullException("member");
        // A cheap hash of the text (the identity hash costs a runtime call),
        // two slots per hash.
        int n = member.Length;
        int h = n * 31 + (n > 0 ? member[0] * 7 + member[n - 1] * 13 + member[n >> 1] : 0) + argCount * 101;
        if (type != null) h = h * 31 + type.Length * 17 + (type.Length > 0 ? type[type.Length - 1] : 0);
        int slot = (h & 0x7fffffff) % SiteSlots & ~1;
        SiteEntry e = sites[slot];
        if (e != null && ReferenceEquals(e.member, member) && ReferenceEquals(e.type, type) && e.argCount == argCount)
            return e.site;
        SiteEntry e2 = sites[slot + 1];
        if (e2 != null && ReferenceEquals(e2.member, member) && ReferenceEquals(e2.type, type) && e2.argCount == argCount)
            return e2.site;
        // A name built at run time is a new string each time and simply asks
        // the shell again, which hands back the same site.
        long site = ResolveSite(type, member, argCount);
        sites[slot + 1] = e;
        sites[slot] = new SiteEntry { type = type, member = member, argCount = argCount, site = site };
        return site;
    }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern long ResolveSite(string type, string member, int argCount);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern object CallAt(long id, long site, object[] args, out long bits, out int kind);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern object CallStaticAt(long site, object[] args, out long bits, out int kind);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern object GetAt(long id, long site, out long bits, out int kind);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetAt(long id, long site, object value);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern object GetStaticAt(long site, out long bits, out int kind);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetStaticAt(long site, object value);
    [MethodImpl(MethodImplOptions.InternalCall)] public static extern object GetComponent(long gameObject, string typeName, Type type);
    // Implemented by the shell's scene-component adaptor.
    [MethodImpl(MethodImplOptions.InternalCall)] public static extern void AddScriptComponent(long gameObject, Behaviour component);
    // The index-th script component of a scene object (null past the last), and its destruction at the end of the frame.
    [MethodImpl(MethodImplOptions.InternalCall)] internal static extern object ScriptComponent(long gameObject, int index);
    [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void DestroyScriptComponent(long gameObject, int index);
}

}

// Engine types as gameplay code sees them. Shell objects are represented by
// wrappers that carry the shell object's id; members either call generated
// internal calls (see the *.bindings lists) or go through Bridge, the
// engine's reflection registry by name.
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

    [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool IsAlive(long id);
    [MethodImpl(MethodImplOptions.InternalCall)] public static extern object Call(long id, string method, object[] args);
    [MethodImpl(MethodImplOptions.InternalCall)] public static extern object CallStatic(string type, string method, object[] args);
    [MethodImpl(MethodImplOptions.InternalCall)] public static extern object Get(long id, string member);
    [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Set(long id, string member, object value);
    [MethodImpl(MethodImplOptions.InternalCall)] public static extern object GetStatic(string type, string member);
    [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetStatic(string type, string member, object value);
    [MethodImpl(MethodImplOptions.InternalCall)] public static extern object GetComponent(long gameObject, string typeName, Type type);
    // Implemented by the shell's scene-component adaptor.
    [MethodImpl(MethodImplOptions.InternalCall)] public static extern void AddScriptComponent(long gameObject, Behaviour component);
}

}

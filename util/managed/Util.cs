// The members of GameWork.Util whose values the by-name path does not carry
// as they are: a ray goes in as its parts, a hit record and a list of texts
// come back piece by piece; the generic lookups, the tests on plain objects
// and the Base64 coders' null text. Also the ray and hit records themselves.
using System.Collections.Generic;
using System.Globalization;
using Engine;

namespace Engine {

public struct Ray {
    public Vector3 origin;
    public Vector3 direction;
    public Ray(Vector3 origin, Vector3 direction) {
        this.origin = origin;
        this.direction = direction.normalized;
    }
    public Vector3 GetPoint(float distance) { return origin + direction * distance; }
}

public struct RaycastHit {
    public Vector3 point;
    public Vector3 normal;
    public float distance;
    public Component collider;
    public Transform transform { get { return collider == null ? null : collider.transform; } }
}

}

public class HitInfo {
    public bool flag;
    public RaycastHit hit;
}

namespace GameWork {

public static partial class Util {
    /// <summary>The first T component of the object at the path subnode below go, or null.</summary>
    public static T Get<T>(GameObject go, string subnode) where T : Component {
        GameObject found = Child(go, subnode);
        return found == null ? null : found.GetComponent<T>();
    }
    /// <summary>The first T component of the object at the path subnode below the transform go, or null.</summary>
    public static T Get<T>(Transform go, string subnode) where T : Component {
        GameObject found = Child(go, subnode);
        return found == null ? null : found.GetComponent<T>();
    }
    /// <summary>The first T component of the object at the path subnode below the object of go, or null.</summary>
    public static T Get<T>(Component go, string subnode) where T : Component {
        return go == null ? null : Get<T>(go.gameObject, subnode);
    }

    /// <summary>Destroys every T component of go (at the end of the frame) and adds a new one; null for a null go.</summary>
    public static T Add<T>(GameObject go) where T : Component {
        if (go == null) return null;
        if (typeof(T).Assembly == typeof(Util).Assembly) return __Add(go, typeof(T).FullName) as T;
        // A script component: the earlier ones go first, as with shell classes.
        for (int i = 0; ; i++) {
            object old = Bridge.ScriptComponent(go.m_id, i);
            if (old == null) break;
            if (old is T) Bridge.DestroyScriptComponent(go.m_id, i);
        }
        var added = (Behaviour)System.Activator.CreateInstance(typeof(T));
        Bridge.AddScriptComponent(go.m_id, added);
        return added as T;
    }
    /// <summary>Add on the object of the transform go.</summary>
    public static T Add<T>(Transform go) where T : Component { return go == null ? null : Add<T>(go.gameObject); }

    /// <summary>Whether obj is null or a destroyed engine object.</summary>
    public static bool IsNull(object obj) {
        var o = obj as Engine.Object;
        return obj == null || (!ReferenceEquals(o, null) && o == null);
    }
    /// <summary>Whether obj is present and its run-time type's simple name is type.</summary>
    public static bool IsType(object obj, string type) {
        var o = obj as Engine.Object;
        if (!ReferenceEquals(o, null)) return IsType(o, type);
        return obj != null && obj.GetType().Name == type;
    }

    /// <summary>The Base64 form of the UTF-8 bytes of str; "" (logged) for null.</summary>
    public static string Base64Encode(string str) {
        if (str == null) return Unreadable();
        return (string)Bridge.CallStatic("GameWork.Util", "Base64Encode", new object[] {str});
    }
    /// <summary>The UTF-8 text of the Base64 str (white space skipped, U+FFFD for bytes that are not UTF-8); "" (logged) when str is null or not Base64.</summary>
    public static string Base64Decode(string str) {
        if (str == null) return Unreadable();
        return (string)Bridge.CallStatic("GameWork.Util", "Base64Decode", new object[] {str});
    }
    static string Unreadable() {
        LogError("数据解析错误");
        return "";
    }
    // Every UI text on go and its active descendants.
    public static Component[] GetTexts(GameObject go) {
        var texts = new List<Component>();
        for (int i = 0; ; i++) {
            var text = Bridge.CallStatic("GameWork.Util", "__TextAt", new object[] {go, i}) as Component;
            if (text == null) break;
            texts.Add(text);
        }
        return texts.ToArray();
    }

    public static HitInfo GetRaycastHit(Ray ray, float distance, int layerMask) {
        object[] args = {ray.origin.x, ray.origin.y, ray.origin.z, ray.direction.x, ray.direction.y, ray.direction.z,
                         distance, layerMask};
        var parts = (string[])Bridge.CallStatic("GameWork.Util", "__RaycastHit", args);
        var info = new HitInfo();
        info.flag = parts[0] == "1";
        if (!info.flag) return info;
        float[] f = new float[7];
        for (int i = 0; i < 7; i++) f[i] = float.Parse(parts[i + 1], CultureInfo.InvariantCulture);
        info.hit.point = new Vector3(f[0], f[1], f[2]);
        info.hit.normal = new Vector3(f[3], f[4], f[5]);
        info.hit.distance = f[6];
        info.hit.collider = Bridge.CallStatic("GameWork.Util", "__RaycastCollider", args) as Component;
        return info;
    }
}

}

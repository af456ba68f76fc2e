// The members of GameWork.Util whose values the by-name path does not carry
// as they are: a ray goes in as its parts, a hit record and a list of texts
// come back piece by piece. Also the ray and hit records themselves.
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

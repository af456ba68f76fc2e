// Engine value types as gameplay code sees them: blittable structs with the
// shell's layout (they cross internal calls by reference) and their
// arithmetic. Rotations from Euler angles come from the shell, so both sides
// agree on the order (z, then x, then y).
using System;
using System.Runtime.InteropServices;

namespace Engine {

[StructLayout(LayoutKind.Sequential)]
public partial struct Vector2 : IEquatable<Vector2> {
    public float x, y;
    public Vector2(float x, float y) { this.x = x; this.y = y; }

    public static Vector2 zero { get { return new Vector2(0, 0); } }
    public static Vector2 one { get { return new Vector2(1, 1); } }
    public static Vector2 up { get { return new Vector2(0, 1); } }
    public static Vector2 right { get { return new Vector2(1, 0); } }

    public float magnitude { get { return (float)Math.Sqrt(x * x + y * y); } }
    public float sqrMagnitude { get { return x * x + y * y; } }
    public Vector2 normalized { get { float m = magnitude; return m > 1e-5f ? this / m : zero; } }

    public static Vector2 operator +(Vector2 a, Vector2 b) { return new Vector2(a.x + b.x, a.y + b.y); }
    public static Vector2 operator -(Vector2 a, Vector2 b) { return new Vector2(a.x - b.x, a.y - b.y); }
    public static Vector2 operator -(Vector2 a) { return new Vector2(-a.x, -a.y); }
    public static Vector2 operator *(Vector2 a, float s) { return new Vector2(a.x * s, a.y * s); }
    public static Vector2 operator *(float s, Vector2 a) { return new Vector2(a.x * s, a.y * s); }
    public static Vector2 operator /(Vector2 a, float s) { return new Vector2(a.x / s, a.y / s); }
    public static bool operator ==(Vector2 a, Vector2 b) { return (a - b).sqrMagnitude < 1e-10f; }
    public static bool operator !=(Vector2 a, Vector2 b) { return !(a == b); }
    public static implicit operator Vector3(Vector2 v) { return new Vector3(v.x, v.y, 0); }
    public static implicit operator Vector2(Vector3 v) { return new Vector2(v.x, v.y); }

    public static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    public static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude; }
    public static Vector2 Lerp(Vector2 a, Vector2 b, float t) {
        t = t < 0 ? 0 : t > 1 ? 1 : t;
        return a + (b - a) * t;
    }

    public bool Equals(Vector2 o) { return x.Equals(o.x) && y.Equals(o.y); }
    public override bool Equals(object o) { return o is Vector2 && Equals((Vector2)o); }
    public override int GetHashCode() { return x.GetHashCode() ^ (y.GetHashCode() << 2); }
    public override string ToString() { return string.Format("({0:F1}, {1:F1})", x, y); }
}

[StructLayout(LayoutKind.Sequential)]
public partial struct Vector3 : IEquatable<Vector3> {
    public float x, y, z;
    public Vector3(float x, float y, float z) { this.x = x; this.y = y; this.z = z; }
    public Vector3(float x, float y) { this.x = x; this.y = y; this.z = 0; }

    public static Vector3 zero { get { return new Vector3(0, 0, 0); } }
    public static Vector3 one { get { return new Vector3(1, 1, 1); } }
    public static Vector3 up { get { return new Vector3(0, 1, 0); } }
    public static Vector3 down { get { return new Vector3(0, -1, 0); } }
    public static Vector3 right { get { return new Vector3(1, 0, 0); } }
    public static Vector3 left { get { return new Vector3(-1, 0, 0); } }
    public static Vector3 forward { get { return new Vector3(0, 0, 1); } }
    public static Vector3 back { get { return new Vector3(0, 0, -1); } }

    public float magnitude { get { return (float)Math.Sqrt(x * x + y * y + z * z); } }
    public float sqrMagnitude { get { return x * x + y * y + z * z; } }
    public Vector3 normalized { get { float m = magnitude; return m > 1e-5f ? this / m : zero; } }

    public static Vector3 operator +(Vector3 a, Vector3 b) { return new Vector3(a.x + b.x, a.y + b.y, a.z + b.z); }
    public static Vector3 operator -(Vector3 a, Vector3 b) { return new Vector3(a.x - b.x, a.y - b.y, a.z - b.z); }
    public static Vector3 operator -(Vector3 a) { return new Vector3(-a.x, -a.y, -a.z); }
    public static Vector3 operator *(Vector3 a, float s) { return new Vector3(a.x * s, a.y * s, a.z * s); }
    public static Vector3 operator *(float s, Vector3 a) { return new Vector3(a.x * s, a.y * s, a.z * s); }
    public static Vector3 operator /(Vector3 a, float s) { return new Vector3(a.x / s, a.y / s, a.z / s); }
    public static bool operator ==(Vector3 a, Vector3 b) { return (a - b).sqrMagnitude < 1e-10f; }
    public static bool operator !=(Vector3 a, Vector3 b) { return !(a == b); }

    public static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    public static Vector3 Cross(Vector3 a, Vector3 b) {
        return new Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    }
    public static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude; }
    public static Vector3 Scale(Vector3 a, Vector3 b) { return new Vector3(a.x * b.x, a.y * b.y, a.z * b.z); }
    public static Vector3 Lerp(Vector3 a, Vector3 b, float t) {
        t = t < 0 ? 0 : t > 1 ? 1 : t;
        return a + (b - a) * t;
    }
    public static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
        Vector3 d = target - current;
        float m = d.magnitude;
        return m <= maxDelta || m < 1e-6f ? target : current + d / m * maxDelta;
    }

    public bool Equals(Vector3 o) { return x.Equals(o.x) && y.Equals(o.y) && z.Equals(o.z); }
    public override bool Equals(object o) { return o is Vector3 && Equals((Vector3)o); }
    public override int GetHashCode() { return x.GetHashCode() ^ (y.GetHashCode() << 2) ^ (z.GetHashCode() >> 2); }
    public override string ToString() { return string.Format("({0:F1}, {1:F1}, {2:F1})", x, y, z); }
}

[StructLayout(LayoutKind.Sequential)]
public partial struct Quaternion : IEquatable<Quaternion> {
    public float x, y, z, w;
    public Quaternion(float x, float y, float z, float w) { this.x = x; this.y = y; this.z = z; this.w = w; }

    public static Quaternion identity { get { return new Quaternion(0, 0, 0, 1); } }
    public Vector3 eulerAngles { get { return ToEuler(this); } }
    public static Quaternion Euler(Vector3 e) { return Euler(e.x, e.y, e.z); }
    public static Quaternion Inverse(Quaternion q) { return new Quaternion(-q.x, -q.y, -q.z, q.w); }
    public static float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

    public static Quaternion operator *(Quaternion a, Quaternion b) {
        return new Quaternion(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                              a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                              a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
                              a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
    }
    public static Vector3 operator *(Quaternion q, Vector3 v) {
        var u = new Vector3(q.x, q.y, q.z);
        Vector3 t = Vector3.Cross(u, v) * 2f;
        return v + t * q.w + Vector3.Cross(u, t);
    }
    // Same rotation (q and -q included).
    public static bool operator ==(Quaternion a, Quaternion b) { return Math.Abs(Dot(a, b)) > 1f - 1e-6f; }
    public static bool operator !=(Quaternion a, Quaternion b) { return !(a == b); }

    public bool Equals(Quaternion o) { return x.Equals(o.x) && y.Equals(o.y) && z.Equals(o.z) && w.Equals(o.w); }
    public override bool Equals(object o) { return o is Quaternion && Equals((Quaternion)o); }
    public override int GetHashCode() { return x.GetHashCode() ^ (y.GetHashCode() << 2) ^ (z.GetHashCode() >> 2) ^ (w.GetHashCode() >> 1); }
    public override string ToString() { return string.Format("({0:F1}, {1:F1}, {2:F1}, {3:F1})", x, y, z, w); }
}

}

namespace Engine {

[StructLayout(LayoutKind.Sequential)]
public partial struct Vector4 : IEquatable<Vector4> {
    public float x, y, z, w;
    public Vector4(float x, float y, float z, float w) { this.x = x; this.y = y; this.z = z; this.w = w; }
    public static Vector4 zero { get { return new Vector4(0, 0, 0, 0); } }
    public static Vector4 operator +(Vector4 a, Vector4 b) { return new Vector4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
    public static Vector4 operator -(Vector4 a, Vector4 b) { return new Vector4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }
    public static Vector4 operator *(Vector4 a, float s) { return new Vector4(a.x * s, a.y * s, a.z * s, a.w * s); }
    public bool Equals(Vector4 o) { return x.Equals(o.x) && y.Equals(o.y) && z.Equals(o.z) && w.Equals(o.w); }
    public override bool Equals(object o) { return o is Vector4 && Equals((Vector4)o); }
    public override int GetHashCode() { return x.GetHashCode() ^ (y.GetHashCode() << 2) ^ (z.GetHashCode() >> 2) ^ (w.GetHashCode() >> 1); }
    public override string ToString() { return string.Format("({0:F1}, {1:F1}, {2:F1}, {3:F1})", x, y, z, w); }
}

// Colours: components 0..1, the shell's layout.
[StructLayout(LayoutKind.Sequential)]
public partial struct Color : IEquatable<Color> {
    public float r, g, b, a;
    public Color(float r, float g, float b, float a) { this.r = r; this.g = g; this.b = b; this.a = a; }
    public Color(float r, float g, float b) { this.r = r; this.g = g; this.b = b; this.a = 1f; }
    public static Color white { get { return new Color(1, 1, 1, 1); } }
    public static Color black { get { return new Color(0, 0, 0, 1); } }
    public static Color clear { get { return new Color(0, 0, 0, 0); } }
    public static Color red { get { return new Color(1, 0, 0, 1); } }
    public static Color Lerp(Color x, Color y, float t) {
        t = t < 0 ? 0 : t > 1 ? 1 : t;
        return new Color(x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t);
    }
    public bool Equals(Color o) { return r.Equals(o.r) && g.Equals(o.g) && b.Equals(o.b) && a.Equals(o.a); }
    public override bool Equals(object o) { return o is Color && Equals((Color)o); }
    public override int GetHashCode() { return r.GetHashCode() ^ (g.GetHashCode() << 2) ^ (b.GetHashCode() >> 2) ^ (a.GetHashCode() >> 1); }
    public override string ToString() { return string.Format("RGBA({0:F3}, {1:F3}, {2:F3}, {3:F3})", r, g, b, a); }
}

}

// Byte-order conversions for the gameplay code's own serialisation.
using System;

namespace GameWork {

public static class Converter {
    public static ushort GetBigEndian(ushort v) { return BitConverter.IsLittleEndian ? (ushort)((v >> 8) | (v << 8)) : v; }
    public static int GetBigEndian(int v) { return BitConverter.IsLittleEndian ? (int)Swap((uint)v) : v; }
    public static uint GetBigEndian(uint v) { return BitConverter.IsLittleEndian ? Swap(v) : v; }
    public static long GetBigEndian(long v) { return BitConverter.IsLittleEndian ? Swap(v) : v; }
    public static double GetBigEndian(double v) {
        return BitConverter.IsLittleEndian ? BitConverter.Int64BitsToDouble(Swap(BitConverter.DoubleToInt64Bits(v))) : v;
    }
    // The bit pattern reversed, like the 64-bit form.
    public static float GetBigEndian(float v) {
        if (!BitConverter.IsLittleEndian) return v;
        byte[] b = BitConverter.GetBytes(v);
        Array.Reverse(b);
        return BitConverter.ToSingle(b, 0);
    }

    public static int GetLittleEndian(int v) { return BitConverter.IsLittleEndian ? v : (int)Swap((uint)v); }
    public static uint GetLittleEndian(uint v) { return BitConverter.IsLittleEndian ? v : Swap(v); }
    public static ushort GetLittleEndian(ushort v) { return BitConverter.IsLittleEndian ? v : (ushort)((v >> 8) | (v << 8)); }
    public static double GetLittleEndian(double v) {
        return BitConverter.IsLittleEndian ? v : BitConverter.Int64BitsToDouble(Swap(BitConverter.DoubleToInt64Bits(v)));
    }

    static uint Swap(uint v) { return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24); }
    static long Swap(long v) {
        ulong u = (ulong)v;
        return (long)(((ulong)Swap((uint)u) << 32) | Swap((uint)(u >> 32)));
    }
}

}

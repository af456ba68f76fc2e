// Socket event records as the gameplay code receives them in "OnSocket".
using System.Text;

namespace GameWork {

public class Packet {
    public byte hlen;
    public byte tos;
    public short tlen;
    public int seq;

    public Packet() {}
    public Packet(byte _hlen, byte _tos, short _tlen, int _seq) { hlen = _hlen; tos = _tos; tlen = _tlen; seq = _seq; }
}

public class NetArgs {
    public int proto;
    public byte[] data;
    public int errocode;
    public Packet ket;

    public NetArgs(int _porto, byte[] _data, int _code, Packet _ket) {
        proto = _porto;
        data = _data;
        errocode = _code;
        ket = _ket;
    }

    public override string ToString() {
        var s = new StringBuilder();
        s.Append("proto:").Append(proto).Append(" errorcode:").Append(errocode).Append("\r\n");
        if (ket != null)
            s.Append("Packet{ hlen:").Append(ket.hlen).Append(" tos:").Append(ket.tos).Append(" tlen:").Append(ket.tlen)
             .Append(" seq:").Append(ket.seq).Append("}\r\n");
        else
            s.Append("Packet:null\r\n");
        s.Append("data:").Append(data != null ? Encoding.UTF8.GetString(data) : "null");
        return s.ToString();
    }
}

public class Protocal {
    public const int Connect = 10001;
    public const int Disconnect = 10002;
    public const int Exception = 10003;
}

public enum DisType {
    Exception = 102,
    Disconnect = 103,
}

}

namespace GameWork {

// The shell hands the frame's socket events to the gameplay receiver through
// here: one call a frame, which takes the events from the shell in passes
// and calls "OnSocket" for each, through a delegate found once per domain.
internal static unsafe class SocketEventSink {
    static System.Action<NetArgs> onSocket;
    static bool looked;
    // One pass: per event proto, code, flags (1 data, 2 packet), hlen, tos,
    // tlen, seq, data length; the data of the pass one after another in
    // bodies, which the shell fills in the same call.
    const int Fields = 8;
    const int Pass = 256;
    const int Bodies = 64 * 1024;
    static int[] fields = new int[Fields * Pass];
    static byte[] bodies = new byte[Bodies];

    static void Pump() {
        if (!looked) {
            onSocket = FindReceiver();
            looked = true;
        }
        System.Action<NetArgs> receiver = onSocket;
        for (;;) {
            int n = __Take(fields, bodies);
            if (n < 0) {
                bodies = new byte[-n];  // one body larger than any before
                continue;
            }
            if (n == 0) break;
            if (receiver != null) Deliver(receiver, n);  // else taken and dropped, as without a receiver
        }
        if (bodies.Length > Bodies) bodies = new byte[Bodies];
    }

    static void Deliver(System.Action<NetArgs> receiver, int n) {
        int at = 0;
        try {
            fixed (int* f0 = fields)
            fixed (byte* b0 = bodies) {
                int* f = f0;
                byte* b = b0;
                for (; at < n; at++, f += Fields) {
                    byte[] data = null;
                    if ((f[2] & 1) != 0) {
                        int length = f[7];
                        data = new byte[length];
                        if (length > 0) {
                            fixed (byte* d = data) Copy(d, b, length);
                            b += length;
                        }
                    }
                    Packet ket = (f[2] & 2) != 0 ? new Packet((byte)f[3], (byte)f[4], (short)f[5], f[6]) : null;
                    receiver(new NetArgs(f[0], data, f[1], ket));
                }
            }
        } catch {
            // The events after the one that threw go out next frame.
            __Untake(n - at - 1);
            throw;
        }
    }

    // Bodies are mostly a few dozen bytes, where word copies that overlap at
    // the end beat the library's copy.
    static void Copy(byte* to, byte* from, int length) {
        if (length >= 8 && length <= 32) {
            int at = 0;
            for (; at + 8 < length; at += 8) *(long*)(to + at) = *(long*)(from + at);
            *(long*)(to + length - 8) = *(long*)(from + length - 8);
        } else if (length < 8) {
            for (int i = 0; i < length; i++) to[i] = from[i];
        } else {
            System.Buffer.MemoryCopy(from, to, length, length);
        }
    }

    [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
    static extern int __Take(int[] fields, byte[] bodies);
    [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
    static extern void __Untake(int count);

    static System.Action<NetArgs> FindReceiver() {
        const System.Reflection.BindingFlags all = System.Reflection.BindingFlags.Static |
            System.Reflection.BindingFlags.Instance | System.Reflection.BindingFlags.Public |
            System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.DeclaredOnly;
        string wrong = null;
        foreach (System.Reflection.Assembly assembly in System.AppDomain.CurrentDomain.GetAssemblies()) {
            System.Type type = assembly.GetType("HotFix_Project._NetWork");
            if (type == null) continue;
            foreach (System.Reflection.MethodInfo m in type.GetMethods(all)) {
                if (m.Name != "OnSocket") continue;
                System.Reflection.ParameterInfo[] p = m.GetParameters();
                if (m.IsStatic && !m.ContainsGenericParameters && p.Length == 1 && p[0].ParameterType == typeof(NetArgs) &&
                    m.ReturnType == typeof(void))
                    return (System.Action<NetArgs>)System.Delegate.CreateDelegate(typeof(System.Action<NetArgs>), m);
                if (wrong == null) wrong = Describe(m);
            }
        }
        // A receiver of another shape would otherwise be skipped without a word.
        if (wrong != null)
            Util.LogWarning("socket receiver HotFix_Project._NetWork." + wrong + " is not called: it must be " +
                            "static void OnSocket(GameWork.NetArgs)");
        return null;
    }

    static string Describe(System.Reflection.MethodInfo m) {
        var s = new StringBuilder(m.Name).Append('(');
        System.Reflection.ParameterInfo[] p = m.GetParameters();
        for (int i = 0; i < p.Length; i++) s.Append(i > 0 ? ", " : "").Append(p[i].ParameterType.FullName);
        s.Append(')');
        if (!m.IsStatic) s.Append(" (not static)");
        if (m.ReturnType != typeof(void)) s.Append(" returning ").Append(m.ReturnType.FullName);
        return s.ToString();
    }
}

}

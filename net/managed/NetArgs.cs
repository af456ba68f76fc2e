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

// The shell hands every socket event to the gameplay receiver through here:
// one call per event that builds the records and calls "OnSocket" through a
// delegate found once per domain.
internal static class SocketEventSink {
    static System.Action<NetArgs> onSocket;
    static bool looked;

    // False when the domain has no "HotFix_Project._NetWork"."OnSocket".
    static bool Deliver(int proto, byte[] data, int code, bool hasPacket, int hlen, int tos, int tlen, int seq) {
        if (!looked) {
            onSocket = FindReceiver();
            looked = true;
        }
        if (onSocket == null) return false;
        Packet ket = hasPacket ? new Packet((byte)hlen, (byte)tos, (short)tlen, seq) : null;
        onSocket(new NetArgs(proto, data, code, ket));
        return true;
    }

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

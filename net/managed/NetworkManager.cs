// The send path of the network manager for gameplay code. The length checks
// run here so that a packet too long for its 16-bit length fails with an
// OverflowException before anything is sent.
using System.Runtime.CompilerServices;

namespace GameWork {

public partial class NetworkManager {
    public void SendMessage(ushort proto, byte[] data) {
        TotalLength(data);
        __SendMessage2(Engine.Bridge.Id(this), proto, data);
    }

    static ushort TotalLength(byte[] data) {
        return data == null ? (ushort)10 : checked((ushort)(checked((ushort)(data.Length + 2)) + 10));
    }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern void __SendMessage2(long self, int proto, byte[] data);
}

}

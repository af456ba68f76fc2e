// Gameplay side of bench/net_deliver: a socket receiver that counts what it
// gets and checks the order, and the baseline, a plain loop in the same
// assembly that calls a static handler of the same work with an equal
// NetArgs (its data, its Packet) built per call.
using GameWork;

namespace HotFix_Project {

public class _NetWork {
    static long received;
    static long outOfOrder;
    static long checksum;

    public static void Reset() {
        received = 0;
        outOfOrder = 0;
        checksum = 0;
    }
    public static long Received() { return received; }
    public static long OutOfOrder() { return outOfOrder; }
    public static long Checksum() { return checksum; }

    public static void OnSocket(NetArgs args) { Handle(args); }

    static void Handle(NetArgs args) {
        if (args.proto != 1) return;
        int index = System.BitConverter.ToInt32(args.data, 0);
        if (index != (int)received) outOfOrder++;
        received++;
        checksum += args.ket.seq + args.data.Length;
    }

    // n events of 16 data bytes through the handler, as delivery builds them.
    public static void Baseline(int n) {
        for (int i = 0; i < n; i++) {
            byte[] data = new byte[16];
            data[0] = (byte)i;
            data[1] = (byte)(i >> 8);
            data[2] = (byte)(i >> 16);
            data[3] = (byte)(i >> 24);
            Handle(new NetArgs(1, data, 0, new Packet(8, 0, 32, i)));
        }
    }
}

}

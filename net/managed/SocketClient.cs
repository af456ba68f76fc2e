// SocketClient.SendMessage for gameplay code: the buffer's bytes go to the
// shell's client, which frames and sends them.
namespace GameWork {

public partial class SocketClient {
    public void SendMessage(ByteBuffer buffer) {
        if (buffer == null) throw new System.ArgumentNullException("buffer");
        SendBytes(buffer.ToBytes());
    }
}

}

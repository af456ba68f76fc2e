// The message buffer for gameplay code, byte for byte the shell's own:
// little-endian integers, big-endian floats, a 4-byte length before strings
// and a 2-byte length before byte arrays.
using System;
using System.IO;
using System.Text;

namespace GameWork {

public class ByteBuffer {
    MemoryStream stream = null;
    BinaryWriter writer = null;
    BinaryReader reader = null;

    public ByteBuffer() {
        stream = new MemoryStream();
        writer = new BinaryWriter(stream);
    }

    public ByteBuffer(byte[] data) {
        if (data != null) {
            stream = new MemoryStream(data);
            reader = new BinaryReader(stream);
        } else {
            stream = new MemoryStream();
            writer = new BinaryWriter(stream);
        }
    }

    public void Close() {
        if (writer != null) writer.Close();
        if (reader != null) reader.Close();
        if (stream != null) stream.Close();
        writer = null;
        reader = null;
        stream = null;
    }

    public void WriteByte(byte v) { writer.Write(v); }
    public void WriteInt(int v) { writer.Write(v); }
    public void WriteShort(ushort v) { writer.Write(v); }
    public void WriteLong(long v) { writer.Write(v); }
    public void WriteFloat(float v) {
        byte[] temp = BitConverter.GetBytes(v);
        Array.Reverse(temp);
        writer.Write(temp);
    }
    public void WriteDouble(double v) {
        byte[] temp = BitConverter.GetBytes(v);
        Array.Reverse(temp);
        writer.Write(temp);
    }
    public void WriteString(string v) {
        byte[] bytes = Encoding.UTF8.GetBytes(v);
        writer.Write(bytes.Length);
        writer.Write(bytes);
    }
    // A longer array could not be described by its 2-byte length.
    public void WriteBytes(byte[] v) {
        if (v.Length > 0xFFFF) throw new ArgumentException("WriteBytes: " + v.Length + " bytes do not fit a 16-bit length prefix");
        writer.Write((ushort)v.Length);
        writer.Write(v);
    }

    public byte ReadByte() { return reader.ReadByte(); }
    public int ReadInt() { return reader.ReadInt32(); }
    public ushort ReadShort() { return reader.ReadUInt16(); }
    public long ReadLong() { return reader.ReadInt64(); }
    public float ReadFloat() {
        byte[] temp = Exactly(4);
        Array.Reverse(temp);
        return BitConverter.ToSingle(temp, 0);
    }
    public double ReadDouble() {
        byte[] temp = Exactly(8);
        Array.Reverse(temp);
        return BitConverter.ToDouble(temp, 0);
    }
    public string ReadString() {
        int len = reader.ReadInt32();
        if (len < 0) throw new EndOfStreamException("negative string length " + len);
        return Encoding.UTF8.GetString(Exactly(len));
    }
    public byte[] ReadBytes() { return Exactly(ReadShort()); }
    public byte[] ReadBytes_Short() { return ReadBytes(); }

    public byte[] ToBytes() {
        if (writer != null) writer.Flush();
        return stream.ToArray();
    }
    public void Flush() { if (writer != null) writer.Flush(); }

    // A short read is an error, not a shorter array.
    byte[] Exactly(int count) {
        if (count > stream.Length - stream.Position) throw new EndOfStreamException("Unable to read beyond the end of the stream.");
        return reader.ReadBytes(count);
    }
}

}

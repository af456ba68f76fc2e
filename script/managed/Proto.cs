// Protocol Buffers wire format for gameplay messages: a message class
// implements IMessage; the shell parses and writes it through these coded
// streams. Wire-compatible with protoc (varints, zigzag, fixed 32/64,
// length-delimited fields, nested messages).
using System;
using System.Text;

namespace GameWork.Proto {

public interface IMessage {
    void MergeFrom(CodedInputStream input);
    void WriteTo(CodedOutputStream output);
    int CalculateSize();
}

// Parses messages from bytes into new objects made by a factory, so that
// gameplay message classes need no parser of their own.
public class MessageParser {
    readonly Func<IMessage> factory;
    public MessageParser(Func<IMessage> factory) {
        if (factory == null) throw new ArgumentNullException("factory");
        this.factory = factory;
    }
    public IMessage ParseFrom(byte[] data) { return ParseFrom(new CodedInputStream(data)); }
    public IMessage ParseFrom(CodedInputStream input) {
        IMessage message = factory();
        if (message == null) throw new InvalidOperationException("the message factory returned null");
        message.MergeFrom(input);
        return message;
    }
}

public sealed class MessageParser<T> : MessageParser where T : IMessage {
    public MessageParser(Func<T> factory) : base(Wrap(factory)) {}
    static Func<IMessage> Wrap(Func<T> factory) {
        if (factory == null) throw new ArgumentNullException("factory");
        return () => factory();
    }
    public new T ParseFrom(byte[] data) { return (T)base.ParseFrom(data); }
    public new T ParseFrom(CodedInputStream input) { return (T)base.ParseFrom(input); }
}

public enum WireType { Varint = 0, Fixed64 = 1, LengthDelimited = 2, StartGroup = 3, EndGroup = 4, Fixed32 = 5 }

public static class WireFormat {
    public static uint MakeTag(int fieldNumber, WireType type) { return (uint)(fieldNumber << 3) | (uint)type; }
    public static int GetTagFieldNumber(uint tag) { return (int)(tag >> 3); }
    public static WireType GetTagWireType(uint tag) { return (WireType)(tag & 7); }
}

public class InvalidProtocolBufferException : Exception {
    public InvalidProtocolBufferException(string message) : base(message) {}
}

public sealed class CodedInputStream {
    readonly byte[] buffer;
    int pos;
    int limit;
    uint lastTag;
    int depth;

    // As protoc's parsers: deeper nesting is refused before it can exhaust the stack.
    public const int RecursionLimit = 100;

    public CodedInputStream(byte[] data) { buffer = data ?? new byte[0]; limit = buffer.Length; }

    public bool IsAtEnd { get { return pos >= limit; } }
    public int Position { get { return pos; } }

    public uint ReadTag() {
        if (IsAtEnd) { lastTag = 0; return 0; }
        lastTag = ReadRawVarint32();
        if (WireFormat.GetTagFieldNumber(lastTag) == 0) throw new InvalidProtocolBufferException("invalid tag 0");
        return lastTag;
    }

    byte ReadByte() {
        if (pos >= limit) throw new InvalidProtocolBufferException("truncated message");
        return buffer[pos++];
    }

    public uint ReadRawVarint32() { return (uint)ReadRawVarint64(); }

    public ulong ReadRawVarint64() {
        ulong result = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            byte b = ReadByte();
            result |= (ulong)(b & 0x7f) << shift;
            if ((b & 0x80) == 0) return result;
        }
        throw new InvalidProtocolBufferException("malformed varint");
    }

    public uint ReadRawLittleEndian32() {
        uint v = 0;
        for (int i = 0; i < 4; i++) v |= (uint)ReadByte() << (8 * i);
        return v;
    }

    public ulong ReadRawLittleEndian64() {
        ulong v = 0;
        for (int i = 0; i < 8; i++) v |= (ulong)ReadByte() << (8 * i);
        return v;
    }

    public int ReadInt32() { return (int)ReadRawVarint64(); }
    public long ReadInt64() { return (long)ReadRawVarint64(); }
    public uint ReadUInt32() { return ReadRawVarint32(); }
    public ulong ReadUInt64() { return ReadRawVarint64(); }
    public int ReadSInt32() { uint n = ReadRawVarint32(); return (int)(n >> 1) ^ -(int)(n & 1); }
    public long ReadSInt64() { ulong n = ReadRawVarint64(); return (long)(n >> 1) ^ -(long)(n & 1); }
    public bool ReadBool() { return ReadRawVarint64() != 0; }
    public int ReadEnum() { return ReadInt32(); }
    public uint ReadFixed32() { return ReadRawLittleEndian32(); }
    public ulong ReadFixed64() { return ReadRawLittleEndian64(); }
    public float ReadFloat() { return BitConverter.ToSingle(BitConverter.GetBytes(ReadRawLittleEndian32()), 0); }
    public double ReadDouble() { return BitConverter.Int64BitsToDouble((long)ReadRawLittleEndian64()); }

    int ReadLength() {
        int length = (int)ReadRawVarint32();
        if (length < 0 || length > limit - pos) throw new InvalidProtocolBufferException("truncated message");
        return length;
    }

    public byte[] ReadBytes() {
        int length = ReadLength();
        var result = new byte[length];
        Buffer.BlockCopy(buffer, pos, result, 0, length);
        pos += length;
        return result;
    }

    public string ReadString() {
        int length = ReadLength();
        string s = Encoding.UTF8.GetString(buffer, pos, length);
        pos += length;
        return s;
    }

    public void ReadMessage(IMessage message) {
        int length = ReadLength();
        if (depth >= RecursionLimit)
            throw new InvalidProtocolBufferException("message nested deeper than " + RecursionLimit + " levels");
        int oldLimit = limit;
        limit = pos + length;
        depth++;
        message.MergeFrom(this);
        depth--;
        if (pos != limit) throw new InvalidProtocolBufferException("nested message did not end at its length");
        limit = oldLimit;
    }

    // Skips the field whose tag was read last (unknown fields).
    public void SkipLastField() {
        switch (WireFormat.GetTagWireType(lastTag)) {
            case WireType.Varint: ReadRawVarint64(); break;
            case WireType.Fixed64: ReadRawLittleEndian64(); break;
            case WireType.Fixed32: ReadRawLittleEndian32(); break;
            case WireType.LengthDelimited: pos += ReadLength(); break;
            default: throw new InvalidProtocolBufferException("unsupported wire type " + (lastTag & 7));
        }
    }
}

public sealed class CodedOutputStream {
    // The whole output; the shell reads it after CheckNoSpaceLeft.
    public readonly byte[] buffer;
    int pos;

    public CodedOutputStream(byte[] target) { buffer = target; }

    public int Position { get { return pos; } }

    void WriteByte(byte b) {
        if (pos >= buffer.Length) throw new InvalidOperationException("CodedOutputStream is full: CalculateSize and WriteTo disagree");
        buffer[pos++] = b;
    }

    public void CheckNoSpaceLeft() {
        if (pos != buffer.Length) throw new InvalidOperationException("CodedOutputStream has space left: CalculateSize and WriteTo disagree");
    }

    public void WriteTag(int fieldNumber, WireType type) { WriteRawVarint32(WireFormat.MakeTag(fieldNumber, type)); }
    public void WriteRawTag(uint tag) { WriteRawVarint32(tag); }
    public void WriteRawVarint32(uint v) { WriteRawVarint64(v); }
    public void WriteRawVarint64(ulong v) {
        while (v >= 0x80) { WriteByte((byte)(v | 0x80)); v >>= 7; }
        WriteByte((byte)v);
    }
    public void WriteRawLittleEndian32(uint v) { for (int i = 0; i < 4; i++) WriteByte((byte)(v >> (8 * i))); }
    public void WriteRawLittleEndian64(ulong v) { for (int i = 0; i < 8; i++) WriteByte((byte)(v >> (8 * i))); }

    public void WriteInt32(int v) { WriteRawVarint64((ulong)(long)v); }  // negative: ten bytes, as protoc does
    public void WriteInt64(long v) { WriteRawVarint64((ulong)v); }
    public void WriteUInt32(uint v) { WriteRawVarint32(v); }
    public void WriteUInt64(ulong v) { WriteRawVarint64(v); }
    public void WriteSInt32(int v) { WriteRawVarint32((uint)((v << 1) ^ (v >> 31))); }
    public void WriteSInt64(long v) { WriteRawVarint64((ulong)((v << 1) ^ (v >> 63))); }
    public void WriteBool(bool v) { WriteByte(v ? (byte)1 : (byte)0); }
    public void WriteEnum(int v) { WriteInt32(v); }
    public void WriteFixed32(uint v) { WriteRawLittleEndian32(v); }
    public void WriteFixed64(ulong v) { WriteRawLittleEndian64(v); }
    public void WriteFloat(float v) { WriteRawLittleEndian32(BitConverter.ToUInt32(BitConverter.GetBytes(v), 0)); }
    public void WriteDouble(double v) { WriteRawLittleEndian64((ulong)BitConverter.DoubleToInt64Bits(v)); }
    public void WriteBytes(byte[] v) {
        WriteRawVarint32((uint)v.Length);
        foreach (byte b in v) WriteByte(b);
    }
    public void WriteString(string v) { WriteBytes(Encoding.UTF8.GetBytes(v)); }
    public void WriteMessage(IMessage v) {
        WriteRawVarint32((uint)v.CalculateSize());
        v.WriteTo(this);
    }

    public static int ComputeRawVarint64Size(ulong v) { int n = 1; while (v >= 0x80) { v >>= 7; n++; } return n; }
    public static int ComputeRawVarint32Size(uint v) { return ComputeRawVarint64Size(v); }
    public static int ComputeTagSize(int fieldNumber) { return ComputeRawVarint32Size(WireFormat.MakeTag(fieldNumber, 0)); }
    public static int ComputeInt32Size(int v) { return ComputeRawVarint64Size((ulong)(long)v); }
    public static int ComputeInt64Size(long v) { return ComputeRawVarint64Size((ulong)v); }
    public static int ComputeUInt32Size(uint v) { return ComputeRawVarint32Size(v); }
    public static int ComputeUInt64Size(ulong v) { return ComputeRawVarint64Size(v); }
    public static int ComputeSInt32Size(int v) { return ComputeRawVarint32Size((uint)((v << 1) ^ (v >> 31))); }
    public static int ComputeSInt64Size(long v) { return ComputeRawVarint64Size((ulong)((v << 1) ^ (v >> 63))); }
    public static int ComputeBoolSize(bool v) { return 1; }
    public static int ComputeEnumSize(int v) { return ComputeInt32Size(v); }
    public static int ComputeFloatSize(float v) { return 4; }
    public static int ComputeDoubleSize(double v) { return 8; }
    public static int ComputeBytesSize(byte[] v) { return ComputeRawVarint32Size((uint)v.Length) + v.Length; }
    public static int ComputeStringSize(string v) { return ComputeBytesSize(Encoding.UTF8.GetBytes(v)); }
    public static int ComputeMessageSize(IMessage v) { int n = v.CalculateSize(); return ComputeRawVarint32Size((uint)n) + n; }
}

}

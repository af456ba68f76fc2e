// Gameplay side of the script-data benchmark: JSON text into script
// classes through the JSON library's three generic entry points, and
// Protocol Buffers bytes into script message classes through the factory
// parser (bench/citizen.proto).
using System;
using System.Collections.Generic;
using System.IO;
using GameWork.Proto;
using Newtonsoft.Json;

namespace HotFix_Project {

public class CitizenRecord {
    public string name;
    public int id;
    public long savings;
    public bool housed;
    public double warmth;
    public float hunger;
    public string job;
    public List<int> shifts;
}

public static class JsonData {
    static string text;
    public static void Set(string json) { text = json; }
    public static int FromText() { return JsonConvert.DeserializeObject<List<CitizenRecord>>(text).Count; }
    public static int FromReader() {
        using (var reader = new JsonTextReader(new StringReader(text)))
            return new JsonSerializer().Deserialize<List<CitizenRecord>>(reader).Count;
    }
    public static int FromTextReader() {
        using (var reader = new StringReader(text))
            return ((List<CitizenRecord>)new JsonSerializer().Deserialize(reader, typeof(List<CitizenRecord>))).Count;
    }
}

public class District : IMessage {
    public string name = "";
    public int ring;
    public void MergeFrom(CodedInputStream input) {
        uint tag;
        while ((tag = input.ReadTag()) != 0) {
            switch (tag) {
                case 10: name = input.ReadString(); break;
                case 16: ring = input.ReadInt32(); break;
                default: input.SkipLastField(); break;
            }
        }
    }
    // Parsed only.
    public void WriteTo(CodedOutputStream output) { throw new NotSupportedException(); }
    public int CalculateSize() { throw new NotSupportedException(); }
}

public class Citizen : IMessage {
    public string name = "";
    public int id;
    public long savings;
    public bool housed;
    public double warmth;
    public District home;
    public byte[] badge = new byte[0];
    public uint shift;

    public void MergeFrom(CodedInputStream input) {
        uint tag;
        while ((tag = input.ReadTag()) != 0) {
            switch (tag) {
                case 10: name = input.ReadString(); break;
                case 16: id = input.ReadInt32(); break;
                case 24: savings = input.ReadSInt64(); break;
                case 40: housed = input.ReadBool(); break;
                case 49: warmth = input.ReadDouble(); break;
                case 58: if (home == null) home = new District(); input.ReadMessage(home); break;
                case 66: badge = input.ReadBytes(); break;
                case 77: shift = input.ReadFixed32(); break;
                default: input.SkipLastField(); break;
            }
        }
    }
    public void WriteTo(CodedOutputStream output) { throw new NotSupportedException(); }
    public int CalculateSize() { throw new NotSupportedException(); }
}

public static class Messages {
    static readonly MessageParser<Citizen> parser = new MessageParser<Citizen>(() => new Citizen());
    static byte[][] messages;
    // Length-prefixed messages, split once outside the timing.
    public static int Set(byte[] delimited) {
        var list = new List<byte[]>();
        int at = 0;
        while (at < delimited.Length) {
            int length = 0, shift = 0;
            byte b;
            do {
                b = delimited[at++];
                length |= (b & 0x7f) << shift;
                shift += 7;
            } while ((b & 0x80) != 0);
            var one = new byte[length];
            Buffer.BlockCopy(delimited, at, one, 0, length);
            list.Add(one);
            at += length;
        }
        messages = list.ToArray();
        return messages.Length;
    }
    // Parses every message; the sum of ids and ring numbers shows they were read.
    public static long Parse() {
        long sum = 0;
        foreach (var bytes in messages) {
            Citizen c = parser.ParseFrom(bytes);
            sum += c.id + (c.home != null ? c.home.ring : 0) + c.badge.Length;
        }
        return sum;
    }
}

}

// Baseline side of the script-data benchmark: the same JSON conversions as
// ScriptData.cs, into a class of a plain managed library that is no
// gameplay assembly.
using System.Collections.Generic;
using System.IO;
using Newtonsoft.Json;

namespace PlainData {

public class Record {
    public string name;
    public int id;
    public long savings;
    public bool housed;
    public double warmth;
    public float hunger;
    public string job;
    public List<int> shifts;
}

public static class Json {
    static string text;
    public static void Set(string json) { text = json; }
    public static int FromText() { return JsonConvert.DeserializeObject<List<Record>>(text).Count; }
    public static int FromReader() {
        using (var reader = new JsonTextReader(new StringReader(text)))
            return new JsonSerializer().Deserialize<List<Record>>(reader).Count;
    }
    public static int FromTextReader() {
        using (var reader = new StringReader(text))
            return ((List<Record>)new JsonSerializer().Deserialize(reader, typeof(List<Record>))).Count;
    }
}

}

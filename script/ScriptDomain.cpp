#include "script/ScriptDomain.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/GameObject.h"
#include "engine/platform/InstallLayout.h"
#include "engine/platform/Log.h"
#include "engine/reflect/ClassDB.h"
#include "script/ScriptRuntime.h"
#include "script/detail/MonoState.h"

namespace script {

namespace {

// Sizes both arrays of ArgBlock, so invokeRaw must refuse a longer parameter list before it fills
// the block.
constexpr size_t kMaxArgs = 16;

// The function-local static is built on first call, so the override can be set at any point of
// start-up without depending on initialization order.
std::string& apiDirOverride() {
    static std::string dir;
    return dir;
}

std::string apiAssemblyPath() {
    std::string dir = apiDirOverride();
    if (dir.empty())
        if (const char* env = getenv("NH_SCRIPT_API_DIR")) dir = env;
    if (dir.empty()) dir = engine::InstallLayout::shippedFilesDir();
    return dir + "/GameWork.dll";
}

// Argument block for mono_runtime_invoke. It lives on the native stack, so
// the collector's conservative stack scan keeps the converted arguments alive.
struct ArgBlock {
    // ptrs is what Mono receives, one entry per parameter. An entry may point into storage, so the
    // block has to stay in scope until the invoke returns.
    std::array<void*, kMaxArgs> ptrs;
    // 16 bytes of scratch per argument, handed to runtime::toArgument for the converted value.
    std::array<std::array<uint64_t, 2>, kMaxArgs> storage;
};

Value invokeRaw(const std::shared_ptr<DomainState>& state, MonoMethod* method, MonoObject* self,
                std::span<const Value> args) {
    MonoMethodSignature* sig = mono_method_signature(method);
    const uint32_t count = mono_signature_get_param_count(sig);
    if (args.size() != count || count > kMaxArgs)
        throw ScriptError("script call: " + std::string(mono_method_get_name(method)) + " takes " +
                          std::to_string(count) + " arguments, got " + std::to_string(args.size()));
    ArgBlock block;
    void* iter = nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        MonoType* t = mono_signature_get_params(sig, &iter);
        block.ptrs[i] = runtime::toArgument(*state, args[i], t, block.storage[i].data());
    }
    if (self) method = mono_object_get_virtual_method(self, method);
    MonoObject* exc = nullptr;
    void* target = self;
    if (self && mono_class_is_valuetype(mono_object_get_class(self))) target = mono_object_unbox(self);
    MonoObject* result = mono_runtime_invoke(method, target, count ? block.ptrs.data() : nullptr, &exc);
    if (exc) runtime::rethrow(exc);
    return runtime::fromResult(state, result, mono_signature_get_return_type(sig));
}

// Shared by all domains in the process, because the runtime's image names are too; two domains
// with the same name still get different image names.
std::atomic<int> imageCounter{0};

// The signatures that have a direct thunk call. The numbering starts at 0 because ScriptMethod
// uses a negative kind for "not classified yet".
enum ThunkKind { kNoThunk = 0, kStaticVoid, kInstanceVoid, kInstanceBool };

// Picks the call form from the signature alone. A parameterless bool method on a class gives
// kInstanceBool; the same method on a struct gives kNoThunk, as does a static one returning bool
// or anything with a parameter. Those calls are left to invokeRaw, which also does the unboxing
// for structs.
int thunkKindOf(MonoMethod* m) {
    MonoMethodSignature* sig = mono_method_signature(m);
    if (mono_signature_get_param_count(sig) != 0) return kNoThunk;
    const int ret = mono_type_get_type(mono_signature_get_return_type(sig));
    const bool instance = mono_signature_is_instance(sig);
    if (instance && mono_class_is_valuetype(mono_method_get_class(m))) return kNoThunk;
    if (ret == MONO_TYPE_VOID) return instance ? kInstanceVoid : kStaticVoid;
    if (ret == MONO_TYPE_BOOLEAN && instance) return kInstanceBool;
    return kNoThunk;
}

}  // namespace

// --- DomainState -------------------------------------------------------------

void detail::rethrowManaged(void* exception) { runtime::rethrow(static_cast<MonoObject*>(exception)); }

// The order matters. The weak handles are released while the domain still exists, and the thread
// moves to the root domain because Mono cannot unload the domain it is running in. enteredDomain
// is updated along with it, since ScriptDomain::Call compares against that variable to decide on
// its fast path. A state whose domain was never created has nothing to undo.
DomainState::~DomainState() {
    if (!domain) return;
    for (auto& [id, w] : wrappers)
        if (w.weak) mono_gchandle_free(w.weak);
    wrappers.clear();
    runtime::untrack(domain);
    MonoDomain* root = mono_get_root_domain();
    mono_domain_set(root, false);
    detail::enteredDomain = root;
    mono_domain_unload(domain);
    mono_domain_set(root, false);
}

// Splits at the last dot, so "Game.UI.Panel" is looked up as namespace "Game.UI" and class
// "Panel"; a name without a dot has an empty namespace. Images are searched newest first, so a
// later assembly shadows an earlier one. Only hits are cached: a miss is searched again next time.
MonoClass* DomainState::findClass(const std::string& fullName) {
    if (auto it = types.find(fullName); it != types.end()) return it->second;
    std::string ns, name = fullName;
    if (auto dot = fullName.rfind('.'); dot != std::string::npos) {
        ns = fullName.substr(0, dot);
        name = fullName.substr(dot + 1);
    }
    MonoClass* found = nullptr;
    // Gameplay assemblies first, then the shell's API, then the runtime library.
    for (auto it = images.rbegin(); it != images.rend() && !found; ++it)
        found = mono_class_from_name(*it, ns.c_str(), name.c_str());
    if (!found && apiImage) found = mono_class_from_name(apiImage, ns.c_str(), name.c_str());
    if (!found) found = mono_class_from_name(runtime::corlib(), ns.c_str(), name.c_str());
    if (found) types[fullName] = found;
    return found;
}

// --- ScriptDomain ------------------------------------------------------------

std::string DelegateShape::describe() const {
    std::string s = result + "(";
    for (size_t i = 0; i < arguments.size(); ++i) s += (i ? ", " : "") + arguments[i];
    return s + ")";
}

ScriptDomain::ScriptDomain(std::string name) : name_(std::move(name)) {}

std::shared_ptr<ScriptDomain> ScriptDomain::Create(const std::string& name) {
    return std::shared_ptr<ScriptDomain>(new ScriptDomain(name));
}

// Clears the raw back pointer, which would otherwise dangle in a state that outlives this object.
ScriptDomain::~ScriptDomain() {
    // Objects the shell still holds keep the runtime domain until they go.
    if (state_) state_->owner = nullptr;
}

uint64_t ScriptDomain::AddHolder(std::function<void()> release) {
    holders_.emplace(++nextHolder_, std::move(release));
    return nextHolder_;
}

void ScriptDomain::RemoveHolder(uint64_t id) { holders_.erase(id); }

void ScriptDomain::ReleaseHolders() {
    // A release may end other registrations; one made during a release is
    // released in the next round.
    while (!holders_.empty()) {
        auto round = std::move(holders_);
        holders_.clear();
        for (auto it = round.rbegin(); it != round.rend(); ++it) {
            try {
                it->second();
            } catch (const std::exception& e) {
                engine::Log::error(std::string("script domain: releasing a holder failed: ") + e.what());
            }
        }
    }
}

// Read when a domain first builds its state, so it has no effect on a domain that is already in
// use.
void ScriptDomain::setApiAssemblyDir(const std::string& dir) { apiDirOverride() = dir; }

const std::shared_ptr<DomainState>& ScriptDomain::state() {
    if (state_) [[likely]] {
        state_->enter();
        return state_;
    }
    runtime::ensure();
    auto st = std::make_shared<DomainState>();
    std::string friendly = name_;
    st->domain = mono_domain_create_appdomain(friendly.data(), nullptr);
    if (!st->domain) throw ScriptError("script domain: the runtime could not create domain " + name_);
    st->owner = this;
    st->ownerRef = weak_from_this();
    st->enter();
    runtime::track(st);
    const std::string api = apiAssemblyPath();
    MonoAssembly* apiAssembly = mono_domain_assembly_open(st->domain, api.c_str());
    if (apiAssembly) st->apiImage = mono_assembly_get_image(apiAssembly);
    else engine::Log::error("script domain: managed API assembly not found: " + api);
    state_ = std::move(st);
    return state_;
}

std::shared_ptr<ScriptDomain> ScriptDomain::of(const std::shared_ptr<DomainState>& state) {
    return state ? state->ownerRef.lock() : nullptr;
}

void ScriptDomain::LoadAssembly(const Bytes& image, const Bytes* symbols) {
    auto& st = state();
    if (image.empty()) throw ScriptError("script domain: the assembly image is empty");
    // Image names are cache keys in the runtime: keep them unique per load.
    std::string imageName = name_ + "-image-" + std::to_string(++imageCounter) + ".dll";
    MonoImageOpenStatus status = MONO_IMAGE_OK;
    // The runtime keeps its own copy: the image outlives nothing of ours.
    std::vector<char> data(image.begin(), image.end());
    MonoImage* img = mono_image_open_from_data_with_name(data.data(), static_cast<uint32_t>(data.size()), true, &status,
                                                         false, imageName.c_str());
    if (!img || status != MONO_IMAGE_OK)
        throw ScriptError("script domain: not a loadable assembly image (" + std::string(mono_image_strerror(status)) +
                          ")");
    if (symbols && !symbols->empty()) {
        st->buffers.emplace_back(symbols->begin(), symbols->end());
        auto& pdb = st->buffers.back();
        mono_debug_open_image_from_memory(img, reinterpret_cast<const mono_byte*>(pdb.data()),
                                          static_cast<int>(pdb.size()));
    }
    MonoAssembly* assembly = mono_assembly_load_from_full(img, imageName.c_str(), &status, false);
    if (!assembly || status != MONO_IMAGE_OK) {
        mono_image_close(img);
        throw ScriptError("script domain: the assembly could not be loaded (" +
                          std::string(mono_image_strerror(status)) + ")");
    }
    st->assemblies.push_back(assembly);
    st->images.push_back(img);
    // The assembly holds the image now; unloading the domain closes it.
    mono_image_close(img);
    st->types.clear();
    st->byName.clear();
}

void ScriptDomain::LoadAssemblyFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ScriptError("script domain: cannot read " + path);
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LoadAssembly(bytes);
}

// The request flag is set whatever the outcome, so debugServiceRequested() does not tell whether
// the service runs. Once the runtime is up, the answer is true only if it already listens on this
// same port.
bool ScriptDomain::StartDebugService(int port) {
    debugRequested_ = true;
    if (ScriptRuntime::started()) {
        if (ScriptRuntime::debuggerListening() && ScriptRuntime::debuggerPort() == port) return true;
        engine::Log::warning("script domain: remote debugging must be requested before the runtime starts");
        return false;
    }
    return ScriptRuntime::requestDebugger(port);
}

bool ScriptDomain::debugServiceListening() { return ScriptRuntime::debuggerListening(); }
int ScriptDomain::debugServicePort() { return ScriptRuntime::debuggerPort(); }

void ScriptDomain::RegisterCrossDomainAdapter(std::shared_ptr<CrossDomainAdapter> adaptor) {
    if (!adaptor) return;
    journal_.push_back("adapter " + adaptor->AdaptorName());
    adaptors_.push_back(std::move(adaptor));
}

// Adapters are tried in registration order, so a more specific one has to be registered before a
// broader one. The last argument of the subclass test makes interfaces count as adapted types.
// Before the domain's first use there is no state, and the answer is nullptr.
std::shared_ptr<CrossDomainAdapter> ScriptDomain::FindAdapter(const ScriptType& type) const {
    if (!type.valid() || !state_) return nullptr;
    for (auto& a : adaptors_)
        for (auto& base : a->AdaptedTypes()) {
            MonoClass* b = state_->findClass(base);
            if (b && mono_class_is_subclass_of(static_cast<MonoClass*>(type.raw()), b, true)) return a;
        }
    return nullptr;
}

// The journal gets an entry for each call, while shapes_ keeps one copy of equal shapes. The
// description is taken before the shape is moved away.
void ScriptDomain::RegisterMethodShape(std::vector<std::string> arguments) {
    DelegateShape s{std::move(arguments), "System.Void"};
    journal_.push_back("method shape " + s.describe());
    if (!IsDelegateShapeRegistered(s)) shapes_.push_back(std::move(s));
}

void ScriptDomain::RegisterFunctionShape(std::vector<std::string> arguments, std::string result) {
    DelegateShape s{std::move(arguments), std::move(result)};
    journal_.push_back("function shape " + s.describe());
    if (!IsDelegateShapeRegistered(s)) shapes_.push_back(std::move(s));
}

bool ScriptDomain::IsDelegateShapeRegistered(const DelegateShape& shape) const {
    for (auto& s : shapes_)
        if (s == shape) return true;
    return false;
}

// Reads the signature of the delegate's Invoke method. A null delegate yields the default shape,
// no arguments and System.Void, and a non-null object that is not a delegate throws.
DelegateShape ScriptDomain::ShapeOf(const ScriptObject& delegate) {
    DelegateShape shape;
    auto* obj = static_cast<MonoObject*>(delegate.raw());
    if (!obj) return shape;
    state();
    MonoMethod* invoke = mono_get_delegate_invoke(mono_object_get_class(obj));
    if (!invoke) throw ScriptError("script domain: " + delegate.typeName() + " is not a delegate");
    MonoMethodSignature* sig = mono_method_signature(invoke);
    auto name = [](MonoType* t) {
        // Mono allocates the name and the caller has to release it, so it is copied out before
        // mono_free.
        char* n = mono_type_get_name(t);
        std::string out = n ? n : "";
        mono_free(n);
        return out;
    };
    void* iter = nullptr;
    while (MonoType* t = mono_signature_get_params(sig, &iter)) shape.arguments.push_back(name(t));
    shape.result = name(mono_signature_get_return_type(sig));
    return shape;
}

ScriptDomain::ShellCallback ScriptDomain::ToShellCallback(const ScriptObject& delegate) {
    if (!delegate) return {};
    const DelegateShape shape = ShapeOf(delegate);
    // A parameterless action needs no adapter: it is the one shape every
    // domain carries (the button callback is converted from it).
    const bool plainAction = shape.arguments.empty() && shape.result == "System.Void";
    if (!plainAction && !IsDelegateShapeRegistered(shape))
        throw ScriptError("script domain: no delegate adapter registered for the shape " + shape.describe() + " of " +
                          delegate.typeName());
    auto invoke = std::make_shared<ScriptMethod>(
        state(), mono_get_delegate_invoke(mono_object_get_class(static_cast<MonoObject*>(delegate.raw()))));
    std::weak_ptr<ScriptDomain> self = weak_from_this();
    return [self, invoke, delegate](std::span<const Value> args) -> Value {
        auto domain = self.lock();
        return domain ? domain->Invoke(invoke, delegate, args) : Value{};
    };
}

void ScriptDomain::RegisterDelegateConversion(const std::string& targetType, DelegateShape from,
                                              DelegateConversion conversion) {
    journal_.push_back("conversion " + targetType + " from " + from.describe());
    conversions_[targetType] = {std::move(from), std::move(conversion)};
}

const ScriptDomain::DelegateConversion* ScriptDomain::FindDelegateConversion(const std::string& targetType) const {
    auto it = conversions_.find(targetType);
    return it == conversions_.end() ? nullptr : &it->second.second;
}

void ScriptDomain::RegisterMethodRedirection(const std::string& method, Redirection redirection) {
    journal_.push_back("redirection " + method);
    redirections_[method] = std::move(redirection);
}

const ScriptDomain::Redirection* ScriptDomain::FindMethodRedirection(const std::string& method) const {
    auto it = redirections_.find(method);
    return it == redirections_.end() ? nullptr : &it->second;
}

// The name is recorded before any check, so it shows up in callBindings() even when an error is
// logged. For a type that is neither bound nor known to ClassDB, FindType runs and brings the
// runtime up if needed; StartDebugService must therefore come before such a registration.
void ScriptDomain::RegisterCallBindings(const std::string& typeName) {
    journal_.push_back("bindings " + typeName);
    bindings_.push_back(typeName);
    // A shell or engine type needs its generated glue; a type of the runtime
    // or of the managed API (vectors, lists) runs in the domain as it is.
    const bool shellType = engine::ClassDB::find(typeName) != nullptr;
    if (ScriptRuntime::hasBoundType(typeName)) return;
    if (shellType) {
        engine::Log::error("script domain: " + typeName + " has no generated call bindings");
        return;
    }
    const std::string open = typeName.substr(0, typeName.find('['));  // List`1[System.Object] -> List`1
    if (!FindType(open)) engine::Log::error("script domain: no type " + typeName + " to bind");
}

// The lookup is cached under type, method and argument count, for example "Game.Main", "Tick" and
// "0" joined by newlines. The separators keep different splits of the same text apart. A method
// that was not found is cached as null and gives an empty Value until the next LoadAssembly.
Value ScriptDomain::Invoke(const std::string& type, const std::string& method, std::span<const Value> args) {
    auto& st = state();
    std::string key;
    key.reserve(type.size() + method.size() + 4);
    // The count is stored as a single character starting at '0', so 10 arguments become ':'. The
    // character is only part of the key and is never parsed back.
    key.append(type).append(1, '\n').append(method).append(1, '\n').append(1, static_cast<char>('0' + args.size()));
    auto it = st->byName.find(key);
    if (it == st->byName.end()) {
        MonoClass* k = st->findClass(type);
        MonoMethod* found = k ? runtime::findMethod(k, method, static_cast<int>(args.size())) : nullptr;
        it = st->byName.emplace(std::move(key), found).first;
    }
    if (!it->second) return {};
    return invokeRaw(st, it->second, nullptr, args);
}

Value ScriptDomain::Invoke(const std::string& type, const std::string& method, std::initializer_list<Value> args) {
    return Invoke(type, method, std::span<const Value>(args.begin(), args.size()));
}

ScriptType ScriptDomain::GetType(const std::string& fullName) {
    ScriptType t = FindType(fullName);
    if (!t) throw KeyNotFoundException("The given key was not present in the dictionary: " + fullName);
    return t;
}

ScriptType ScriptDomain::FindType(const std::string& fullName) {
    auto& st = state();
    MonoClass* k = st->findClass(fullName);
    return k ? ScriptType(st, k) : ScriptType();
}

Value ScriptDomain::Invoke(const MethodHandle& method, const ScriptObject& instance, std::span<const Value> args) {
    if (!method) return {};
    auto& st = state();
    auto* self = static_cast<MonoObject*>(instance.raw());
    if (args.empty()) {
        auto* m = static_cast<MonoMethod*>(method->method_);
        if (method->thunkKind_ < 0) {
            method->thunkKind_ = thunkKindOf(m);
            if (method->thunkKind_ != kNoThunk) method->thunk_ = mono_method_get_unmanaged_thunk(m);
        }
        // The thunk calls exactly this method: an instance whose class
        // overrides it takes the general path below.
        const bool direct = method->thunkKind_ == kStaticVoid ||
                            (self && method->thunkKind_ != kNoThunk && mono_object_get_virtual_method(self, m) == m);
        if (direct) {
            MonoException* exc = nullptr;
            switch (method->thunkKind_) {
                case kStaticVoid:
                    reinterpret_cast<void (*)(MonoException**)>(method->thunk_)(&exc);
                    if (exc) runtime::rethrow(reinterpret_cast<MonoObject*>(exc));
                    return {};
                case kInstanceVoid:
                    reinterpret_cast<void (*)(MonoObject*, MonoException**)>(method->thunk_)(self, &exc);
                    if (exc) runtime::rethrow(reinterpret_cast<MonoObject*>(exc));
                    return {};
                case kInstanceBool: {
                    MonoBoolean r =
                        reinterpret_cast<MonoBoolean (*)(MonoObject*, MonoException**)>(method->thunk_)(self, &exc);
                    if (exc) runtime::rethrow(reinterpret_cast<MonoObject*>(exc));
                    return static_cast<bool>(r);
                }
                default:
                    break;
            }
        }
    }
    if (!method->IsStatic() && !self)
        throw ScriptError("script call: instance method " + method->Name() + " without an instance");
    return invokeRaw(st, static_cast<MonoMethod*>(method->raw()), method->IsStatic() ? nullptr : self, args);
}

// Does the full call first and fills the shortcut used by Call() afterwards. If the method throws,
// the shortcut stays empty and the next Call comes here again. Only static void methods without
// parameters get one.
void ScriptDomain::callSlow(const MethodHandle& method) {
    if (!method) return;
    Invoke(method, ScriptObject(), std::span<const Value>());
    if (method->thunkKind_ == kStaticVoid) {
        method->fastStatic_ = reinterpret_cast<ScriptMethod::StaticThunk>(method->thunk_);
        // Ties the shortcut to this domain. When another domain has been entered in between,
        // Call() falls back to this path, whose Invoke enters the right one again.
        method->fastDomain_ = state_->domain;
    }
}

Value ScriptDomain::Invoke(const MethodHandle& method, const ScriptObject& instance,
                           std::initializer_list<Value> args) {
    return Invoke(method, instance, std::span<const Value>(args.begin(), args.size()));
}

ScriptObject ScriptDomain::New(const std::string& type, std::span<const Value> args) {
    auto& st = state();
    MonoClass* k = st->findClass(type);
    if (!k) {
        engine::Log::error("script domain: no type " + type);
        return {};
    }
    // Constructors are not inherited: only the class's own count.
    MonoMethod* ctor = mono_class_get_method_from_name(k, ".ctor", static_cast<int>(args.size()));
    // A value type may have no parameterless constructor; it is then created zeroed, with no
    // constructor run.
    if (!ctor && !(args.empty() && mono_class_is_valuetype(k))) {
        engine::Log::error("script domain: " + type + " has no constructor taking " + std::to_string(args.size()) +
                           " arguments");
        return {};
    }
    MonoObject* obj = mono_object_new(st->domain, k);
    // The object is put into a ScriptObject before its constructor runs, as the constructor can
    // execute any managed code, including allocations that trigger a collection.
    ScriptObject held = ScriptObject::fromRaw(st, obj);
    if (ctor) invokeRaw(st, ctor, obj, args);
    return held;
}

ScriptObject ScriptDomain::New(const std::string& type, std::initializer_list<Value> args) {
    return New(type, std::span<const Value>(args.begin(), args.size()));
}

// Starts at the object's own class and moves to its parents, so a field in a derived class hides
// one of the same name in a base. A null object or an unknown field gives an empty Value.
Value ScriptDomain::GetField(const ScriptObject& object, const std::string& field) {
    auto* obj = static_cast<MonoObject*>(object.raw());
    if (!obj) return {};
    auto& st = state();
    for (MonoClass* k = mono_object_get_class(obj); k; k = mono_class_get_parent(k)) {
        if (MonoClassField* f = mono_class_get_field_from_name(k, field.c_str())) {
            MonoObject* boxed = mono_field_get_value_object(st->domain, f, obj);
            return runtime::fromResult(st, boxed, mono_field_get_type(f));
        }
    }
    return {};
}

bool ScriptDomain::SetField(const ScriptObject& object, const std::string& field, const Value& value) {
    auto* obj = static_cast<MonoObject*>(object.raw());
    if (!obj) return false;
    auto& st = state();
    for (MonoClass* k = mono_object_get_class(obj); k; k = mono_class_get_parent(k)) {
        if (MonoClassField* f = mono_class_get_field_from_name(k, field.c_str())) {
            // Scratch space for the converted value, as in ArgBlock; it must live until
            // mono_field_set_value has copied from it.
            std::array<uint64_t, 2> storage{};
            void* arg = runtime::toArgument(*st, value, mono_field_get_type(f), storage.data());
            mono_field_set_value(obj, f, arg);
            return true;
        }
    }
    return false;
}

ScriptObject ScriptDomain::Box(const Value& value) {
    auto& st = state();
    return ScriptObject::fromRaw(st, runtime::box(*st, value));
}

// Finds the method on the base type, then asks which implementation the object's class uses. Each
// success makes a new handle with its own thunk cache, so a caller that invokes it often should
// keep it.
MethodHandle ScriptDomain::FindOverride(const ScriptObject& object, const std::string& baseType,
                                        const std::string& method, int paramCount) {
    auto* obj = static_cast<MonoObject*>(object.raw());
    if (!obj) return nullptr;
    auto& st = state();
    MonoClass* base = st->findClass(baseType);
    if (!base) return nullptr;
    MonoMethod* m = runtime::findMethod(base, method, paramCount);
    if (!m) return nullptr;
    MonoMethod* v = mono_object_get_virtual_method(obj, m);
    return v ? std::make_shared<ScriptMethod>(st, v) : nullptr;
}

ScriptObject ScriptDomain::WrapNative(engine::Object* object) {
    if (!object || object->isDestroyed()) return {};
    auto& st = state();
    const int64_t id = object->instanceId();
    if (auto it = st->wrappers.find(id); it != st->wrappers.end()) {
        if (MonoObject* w = mono_gchandle_get_target(it->second.weak)) return ScriptObject::fromRaw(st, w);
        mono_gchandle_free(it->second.weak);
        st->wrappers.erase(it);
    }
    // The managed class named like the shell class, or the nearest base that has one.
    MonoClass* k = nullptr;
    for (const engine::ClassInfo* info = engine::ClassDB::of(typeid(*object)); info && !k; info = info->base())
        k = st->findClass(info->name);
    if (!k && dynamic_cast<engine::GameObject*>(object)) k = st->findClass("Engine.GameObject");
    if (!k) k = st->findClass("Engine.Object");
    if (!k) return {};
    MonoObject* w = mono_object_new(st->domain, k);
    // The id goes in before the constructor runs: a constructor of a class
    // that script code may construct makes a shell object only for id 0.
    if (MonoClassField* f = mono_class_get_field_from_name(st->findClass("Engine.Object"), "m_id")) {
        int64_t v = id;
        mono_field_set_value(w, f, &v);
    }
    if (MonoMethod* ctor = mono_class_get_method_from_name(k, ".ctor", 0)) invokeRaw(st, ctor, w, {});
    st->wrappers[id] =
        DomainState::Wrapper{engine::Handle<engine::Object>(object), mono_gchandle_new_weakref(w, false), {}};
    return ScriptObject::fromRaw(st, w);
}

void ScriptDomain::BindNative(engine::Object* object, const ScriptObject& wrapper) {
    auto* w = static_cast<MonoObject*>(wrapper.raw());
    if (!object || !w) return;
    auto& st = state();
    MonoClass* base = st->findClass("Engine.Object");
    if (!base || !mono_class_is_subclass_of(mono_object_get_class(w), base, false)) return;
    const int64_t id = object->instanceId();
    mono_field_set_value(w, mono_class_get_field_from_name(base, "m_id"), const_cast<int64_t*>(&id));
    if (auto it = st->wrappers.find(id); it != st->wrappers.end() && it->second.weak)
        mono_gchandle_free(it->second.weak);
    st->wrappers[id] =
        DomainState::Wrapper{engine::Handle<engine::Object>(object), mono_gchandle_new_weakref(w, false), {}};
}

// Static, so it looks in the table of the wrapper's own domain and enters none. The id is read
// from m_id and must be in that table; an id never registered there gives nullptr.
engine::Object* ScriptDomain::UnwrapNative(const ScriptObject& wrapper) {
    auto* w = static_cast<MonoObject*>(wrapper.raw());
    auto& st = wrapper.domainState();
    if (!w || !st) return nullptr;
    MonoClass* base = st->findClass("Engine.Object");
    if (!base || !mono_class_is_subclass_of(mono_object_get_class(w), base, false)) return nullptr;
    int64_t id = 0;
    mono_field_get_value(w, mono_class_get_field_from_name(base, "m_id"), &id);
    auto it = st->wrappers.find(id);
    return it == st->wrappers.end() ? nullptr : it->second.object.get();
}

}  // namespace script

/*
 * Owns the download workers and ties them to the component's life: Awake creates them, Start
 * starts them and OnDestroy aborts them. AddEvent picks a worker by a remainder of count, so count
 * must match the size of the vector and must not be 0.
 */
#include "startup/ThreadManager.h"

#include "engine/web/HttpTransferPool.h"

namespace GameWork {

void ThreadManager::Awake() {
    BaseManager<ThreadManager>::Awake();
    // The pool is shared, so the limit also holds for other transfers that use it.
    engine::HttpTransferPool::shared().setMaxConnectionsPerHost(128);
    threads.clear();
    // A subclass that wants more workers must set count before this runs.
    for (int i = 0; i < count; ++i) threads.push_back(std::make_unique<DownloadThread>());
}

void ThreadManager::Start() {
    for (auto& t : threads) t->Start();
}

void ThreadManager::AddEvent(ThreadEvent ev, NotiHandler func) {
    threads[static_cast<size_t>(eventCount % count)]->AddEvent(std::move(ev), std::move(func));
}

void ThreadManager::CloseOhterTheard() {
    for (size_t i = 1; i < threads.size(); ++i) threads[i]->Abort();
    if (threads.size() > 1) threads.resize(1);
    count = 1;
}

void ThreadManager::OnDestroy() {
    for (auto& t : threads) t->Abort();
    BaseManager<ThreadManager>::OnDestroy();
}

void ThreadManager::bindMembers(engine::ClassBinder<ThreadManager>& b) {
    b.field("downloadSize", &ThreadManager::downloadSize).doc("Kilobytes downloaded.");
    b.method("CloseOhterTheard", &ThreadManager::CloseOhterTheard).doc("Stops every download worker but the first.");
    b.staticMethod(
         "get_Instance", +[]() -> ThreadManager* { return ThreadManager::Instance(); })
        .doc("The download workers' manager, or null before it exists.")
        .bind();
}

NH_REGISTER_CLASS(ThreadManager, "GameWork.ThreadManager", engine::Behaviour);

}  // namespace GameWork

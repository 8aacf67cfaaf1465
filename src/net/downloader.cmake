#Multi - connection downloader : portable scheduling plus its ports.
pimsor_sources(downloader.cpp downloader_answer.cpp download_ledger.cpp)
    pimsor_adapters(ranged_source mapped_file free_space)

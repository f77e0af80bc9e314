// The orfcall run frame: settings, log stream, FASTA input and record loop.
#include "driver/run.h"

#include "base/fatal_exit.h"
#include "base/format.h"
#include "driver/messages.h"

namespace driver {

int run_orfcall(int argc, char** argv) {
  RunFrame frame;
  return frame.run(argc, argv);
}

int RunFrame::run(int argc, const char* const* argv) {
  settings_.initialise(argc, argv);
  pipeline_ = std::make_unique<Pipeline>(settings_, loginfo_, record_);
  open_log_stream();
  print_debug_lines();
  // models are loaded here
  load_models();
  open_input();
  open_evidence_and_outputs();
  start_progress();

  while (true) {
    // A failed read (out of memory, read error) has written its message.
    if (!record_.read_next_record(settings_.split_at_gaps != 0)) return 1;
    report_progress();
    set_noncoding_probability();
    find_genes_in_record();
    if (record_.at_end()) {
      close_outputs();
      return 0;
    }
  }
}

void RunFrame::open_log_stream() {
  if (settings_.log_file.empty()) {
    loginfo_.out = stdout;
    loginfo_.verbose = settings_.verbose;
    return;
  }
  log_file_.reset(std::fopen(settings_.log_file.c_str(), "a"));
  if (!log_file_) {
    std::printf(kLogFileOpen, settings_.log_file.c_str());
    throw base::FatalExit{};
  }
  loginfo_.out = log_file_.get();
  loginfo_.verbose = true;
  std::fputs(kLogSessionStart, loginfo_.out);
}

void RunFrame::print_debug_lines() const {
  if (!settings_.debug) return;
  std::puts("debug mode");
  std::puts("CLASS LOGINFO");
  if (settings_.log_file.empty()) {
    std::puts("loging into stdout");
  } else {
    std::printf("loging into file: %s\n", settings_.log_file.c_str());
  }
}

// Start-up stage A: the single model or the metagenome set, plus the -M and
// -R files. Each failure writes its message and ends the run.
void RunFrame::load_models() { pipeline_->load_models(); }

void RunFrame::open_input() {
  if (!record_.open_input(settings_.sequence_file)) throw base::FatalExit{};
}

// Start-up stages B and C: the evidence file into the store carried by
// record_, then the report writer with its files and the report header.
void RunFrame::open_evidence_and_outputs() { pipeline_->open_evidence_and_outputs(); }

void RunFrame::start_progress() {
  if (!settings_.progress) return;
  record_count_ = record_.count_records();
  if (record_count_ <= 99) {
    settings_.progress = false;
    return;
  }
  progress_step_ = record_count_ / 10;
  read_counter_ = 0;
  next_report_ = 0;
}

// The first pass reads the empty record before the first defline, so the
// first line shows 0%.
void RunFrame::report_progress() {
  if (!settings_.progress) return;
  if (next_report_ == read_counter_) {
    std::printf(kProgressLine, static_cast<int>(read_counter_ * 100 / record_count_));
    std::fflush(stdout);
    next_report_ = read_counter_ + progress_step_;
  }
  ++read_counter_;
}

void RunFrame::set_noncoding_probability() {
  if (!settings_.parse_defline) {
    record_.set_ini_noncoding_probability(settings_.ini_noncoding_probability);
    return;
  }
  record_.apply_shape_key(settings_.ini_noncoding_probability);
  if (!record_.apply_gc_key()) throw base::FatalExit{};
}

// Record stages 1 to 17: model by GC, sequence preparation, state map, RBS
// scores, decoding, gene list and report records for the current record.
// It also runs on the empty first record and on the last pass, after the
// input is exhausted: both have length 0 and are skipped like any record
// shorter than the model's minimum gene length.
void RunFrame::find_genes_in_record() { pipeline_->process_record(); }

// End stage: close the output files, checking that every write succeeded.
void RunFrame::close_outputs() { pipeline_->finish(); }

}  // namespace driver

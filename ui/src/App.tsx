// A plain first screen until the routed shell replaces it.
export default function App() {
  return (
    <main className="min-h-screen flex items-center justify-center bg-gradient-to-br from-purple-950 to-indigo-950 text-purple-100">
      <div className="text-center">
        <img src="/logo.png" alt="Logo" className="mx-auto h-16 w-16" />
        <h1 className="mt-4 text-3xl font-semibold">Quorel</h1>
      </div>
    </main>
  );
}
